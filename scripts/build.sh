#!/usr/bin/env bash
# Configures and builds. Usage: build.sh [--sanitize | --program-only]
#   (build/, or build-asan/ for --sanitize; --program-only leaves out the tests and benchmarks,
#   which need the test packages)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir="$root/build"
args=()
case "${1:-}" in
  --sanitize)
    dir="$root/build-asan"
    args+=(-DYNK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DYNK_BUILD_TESTS=ON -DYNK_BUILD_BENCH=OFF)
    ;;
  --program-only) args+=(-DYNK_BUILD_TESTS=OFF -DYNK_BUILD_BENCH=OFF) ;;
  *) args+=(-DYNK_BUILD_TESTS=ON -DYNK_BUILD_BENCH=ON) ;;
esac
# A compiler cache, when there is one, makes rebuilds after a branch switch cheap.
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [[ "${CI:-}" == "true" || "${YNK_WERROR:-}" == "1" ]]; then
  args+=(-DYNK_WERROR=ON)
fi

cmake -S "$root" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
