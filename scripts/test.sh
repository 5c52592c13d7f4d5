#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless (the X11 tests start their own
# X server). Usage: test.sh [--sanitize] [ctest arguments...]
#
# The tests outside the label e2e run first, then the end-to-end tests (the whole program with a
# window manager and a compositor, one at a time). A test that fails gets one more run on its
# own, announced by name, and the summary names every test that passed only then; failing twice
# fails the run. A one-off failure is never silent: it stands in the log to be looked into.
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
failed_log=Testing/Temporary/LastTestsFailed.log

# Runs one stage (its ctest selection in "$@"), then each test that failed once more alone.
stage() {
  rm -f "$failed_log"
  ctest --output-on-failure --parallel "$jobs" "$@" && return 0
  # Lines "index:name" of the tests that failed.
  local failed name
  mapfile -t failed < <(cut -d: -f2- "$failed_log" 2>/dev/null)
  if ((${#failed[@]} == 0)); then
    echo "test.sh: a test run failed without naming a failed test" >&2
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
}

stage --label-exclude e2e "$@"

# How many end-to-end tests the caller's arguments select (none: skip the second stage).
count=$(ctest --show-only --label-regex e2e "$@" | sed -n 's/^Total Tests: //p')
if [[ "${count:-0}" -gt 0 ]]; then
  stage --label-regex e2e "$@"
fi
if ((${#retried[@]} > 0)); then
  echo "passed only on a retry: ${retried[*]}"
fi
exit "$status"
