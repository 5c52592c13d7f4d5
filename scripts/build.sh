#!/usr/bin/env bash
# Configures and builds. Usage: build.sh [--sanitize]   (build/ or build-asan/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir="$root/build"
args=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir="$root/build-asan"
  args+=(-DYNK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DYNK_BUILD_BENCH=OFF)
fi
if [[ "${CI:-}" == "true" || "${YNK_WERROR:-}" == "1" ]]; then
  args+=(-DYNK_WERROR=ON)
fi

cmake -S "$root" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
