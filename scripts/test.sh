#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless (the X11 tests start their own
# X server). Usage: test.sh [--sanitize] [ctest arguments...]
#
# Every test runs once and a failure fails the run, with one exception: a failing test of the
# label e2e (the whole program with a window manager and a compositor on a shared machine) gets
# one more run, which is printed by name; failing twice fails the run.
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
jobs=$(nproc)
status=0
retried=()

ctest --output-on-failure --parallel "$jobs" --label-exclude e2e "$@" || status=1

# How many end-to-end tests the caller's arguments select (none: skip the second run).
count=$(ctest --show-only --label-regex e2e "$@" | sed -n 's/^Total Tests: //p')
if [[ "${count:-0}" -gt 0 ]]; then
  failed_log=Testing/Temporary/LastTestsFailed.log
  rm -f "$failed_log"
  if ! ctest --output-on-failure --parallel "$jobs" --label-regex e2e "$@"; then
    # Lines "index:name" of the tests that failed.
    mapfile -t failed < <(cut -d: -f2- "$failed_log" 2>/dev/null)
    if ((${#failed[@]} == 0)); then
      echo "test.sh: the end-to-end run failed without naming a failed test" >&2
      status=1
    fi
    for name in "${failed[@]}"; do
      echo "retrying $name"
      if ctest --output-on-failure --tests-regex "^${name}\$"; then
        echo "retry of $name passed (it failed once)"
        retried+=("$name")
      else
        echo "retry of $name failed: it failed twice"
        status=1
      fi
    done
  fi
fi
if ((${#retried[@]} > 0)); then
  echo "passed only on a retry: ${retried[*]}"
fi
exit "$status"
