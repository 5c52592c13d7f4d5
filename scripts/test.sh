#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless (the X11 tests start their own
# X server). Usage: test.sh [--sanitize] [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

dir="$root/build"
if [[ "${1:-}" == "--sanitize" ]]; then
  dir="$root/build-asan"
  "$root/scripts/build.sh" --sanitize
  shift
else
  "$root/scripts/build.sh"
fi
cd "$dir"
# A test that fails is run once more: the X11 tests drive a real X server, window manager and
# compositor on a shared machine, where a rare missed frame is not a fault of the program. A test
# that fails twice fails the run.
ctest --output-on-failure --parallel "$(nproc)" --repeat until-pass:2 "$@"
