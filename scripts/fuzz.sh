#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for a bounded time over
# its seed corpus. Usage: fuzz.sh [seconds per fuzzer, default 60] [libFuzzer arguments...]
# New inputs go to build-fuzz/corpus/<name>/, never into the seeds in the source tree; a crash
# leaves its input in build-fuzz/ and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true

"$root/scripts/install-deps.sh"
cxx=$(command -v clang++ || command -v clang++-14)
# The generated Wayland protocol code is C and takes the same sanitizer flags, which gcc lacks.
cc=$(command -v clang || command -v clang-14)

dir="$root/build-fuzz"
args=(-DYNK_FUZZ=ON -DYNK_BUILD_TESTS=OFF -DYNK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" --target ynk_fuzzers --parallel "$(nproc)"

status=0
# One fuzzer a line: executable, seed corpus, the options it always runs with.
while read -r -a line; do
  ((${#line[@]} >= 2)) || continue
  exe=${line[0]}
  corpus=${line[1]}
  options=("${line[@]:2}")
  name=$(basename "$exe")
  work="$dir/corpus/$name"
  mkdir -p "$work"
  echo "== $name: ${seconds}s over $corpus"
  # The first folder takes the new inputs; the seeds are only read.
  if ! (cd "$dir" && "$exe" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$@" "$work" "$corpus"); then
    echo "$name failed" >&2
    status=1
  fi
done <"$dir/fuzzers.txt"
exit $status
