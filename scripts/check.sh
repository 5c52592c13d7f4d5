#!/usr/bin/env bash
# The checks that guard the code's habits, each failing on any finding:
#   format  clang-format with the checked-in .clang-format over the tracked C++ files
#   shell   shellcheck over the shell scripts (scripts/, .ci/run, tests/)
#   tidy    clang-tidy with the checked-in .clang-tidy (which makes its warnings errors) over
#           the tracked C++ sources, using the compile commands of build/ (run scripts/build.sh
#           first). With --changed BASE only the sources changed since the merge base with
#           BASE, and the sources that include a changed header by name.
# Usage: check.sh [format] [shell] [tidy [--changed BASE]]   (no check named: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

run_format=0
run_shell=0
run_tidy=0
base=""
while (($#)); do
  case "$1" in
    format) run_format=1 ;;
    shell) run_shell=1 ;;
    tidy) run_tidy=1 ;;
    --changed)
      (($# >= 2)) || { echo "check.sh: --changed needs a revision" >&2; exit 2; }
      base="$2"
      shift
      ;;
    *) echo "usage: $0 [format] [shell] [tidy [--changed BASE]]" >&2; exit 2 ;;
  esac
  shift
done
if ((run_format + run_shell + run_tidy == 0)); then
  run_format=1
  run_shell=1
  run_tidy=1
fi

for tool in git clang-format shellcheck clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null ||
    { echo "check.sh: $tool is missing (scripts/install-deps.sh --checks)" >&2; exit 1; }
done

status=0

if ((run_format)); then
  echo "== clang-format"
  if git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror; then
    echo "formatted as .clang-format says"
  else
    echo "check.sh: run clang-format -i on the files above" >&2
    status=1
  fi
fi

if ((run_shell)); then
  echo "== shellcheck"
  mapfile -t scripts < <(git ls-files 'scripts/*.sh' '.ci/run' 'tests/*.sh' 'bench/*.sh')
  if shellcheck "${scripts[@]}"; then
    echo "${#scripts[@]} scripts clean"
  else
    status=1
  fi
fi

if ((run_tidy)); then
  echo "== clang-tidy"
  db="$root/build/compile_commands.json"
  [[ -f "$db" ]] || { echo "check.sh: no $db (run scripts/build.sh first)" >&2; exit 1; }
  mapfile -t sources < <(git ls-files '*.cpp')
  if [[ -n "$base" ]]; then
    mapfile -t changed < <(git diff --name-only "$(git merge-base "$base" HEAD)" -- '*.cpp' '*.h')
    # A changed header is checked through the sources that include it (by its file name).
    wanted=()
    for f in "${sources[@]}"; do
      for c in "${changed[@]}"; do
        if [[ "$f" == "$c" ]] || { [[ "$c" == *.h ]] && grep -q "[\"/]$(basename "$c")\"" "$f"; }; then
          wanted+=("$f")
          break
        fi
      done
    done
    sources=("${wanted[@]}")
  fi
  if ((${#sources[@]} == 0)); then
    echo "no source to check"
  else
    echo "${#sources[@]} sources"
    # run-clang-tidy takes regular expressions: anchor each path.
    mapfile -t patterns < <(printf '%s\n' "${sources[@]}" | sed 's/[.+]/\\&/g; s|^|^'"$root"'/|; s|$|$|')
    start=$SECONDS
    log="$root/build/clang-tidy.log"
    # The log without terminal colours; the findings are printed once each.
    if run-clang-tidy -quiet -p "$root/build" -j "$(nproc)" "${patterns[@]}" 2>&1 |
      sed 's/\x1b\[[0-9;]*m//g' >"$log"; then
      echo "clang-tidy clean ($((SECONDS - start)) s)"
    else
      grep -E '(warning|error): ' "$log" | sort -u >&2 || true
      echo "check.sh: clang-tidy found the above (full output: build/clang-tidy.log)" >&2
      status=1
    fi
  fi
fi

exit "$status"
