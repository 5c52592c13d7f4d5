#!/usr/bin/env bash
# Motion-to-screen latency of a 1 kHz stroke on X11: for each motion, the server time from
# its raw event to the first damage of the drawing window over its point (stroke_latency.c).
# Runs under a private X server with openbox and picom, fresh HOME and XDG folders per run.
#   stroke_latency.sh [--no-compositor] [--size WxH] [--runs N] PROGRAM   the program, in desktop pen mode
#   stroke_latency.sh [--no-compositor] [--size WxH] [--runs N] --peer    Gromit-MPX, drawing on (F9)
# Prints the key=value lines of each run. Reports, never fails on a figure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
xargs_=()
runs=1
while (($#)); do
  case "$1" in
    --no-compositor) xargs_+=(--no-compositor); shift ;;
    --size) xargs_+=(--size "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
(($# == 1)) || { echo "usage: $0 [--no-compositor] [--size WxH] [--runs N] PROGRAM|--peer" >&2; exit 2; }
target=$1

if [[ -z "${YNK_LATENCY_INNER:-}" ]]; then
  tool="${TMPDIR:-/tmp}/ynk-stroke-latency.$UID"
  cc -O2 -Wall -Wextra -o "$tool" "$here/stroke_latency.c" -lX11 -lXi -lXtst -lXdamage -lm
  [[ $target == --peer ]] || target=$(realpath "$target")
  for ((r = 1; r <= runs; r++)); do
    echo "run=$r"
    YNK_LATENCY_INNER=1 YNK_LATENCY_TOOL=$tool \
      "$root/scripts/xserver-run.sh" "${xargs_[@]}" -- "$0" "$target" || echo "status=$?"
  done
  exit 0
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
if [[ $target == --peer ]]; then
  printf '[General]\nShowIntroOnStartup=false\n' >"$XDG_CONFIG_HOME/gromit-mpx.ini"
  gromit-mpx >"$work/log" 2>&1 &
  pid=$!
  sleep 2
  xdotool key F9
else
  "$target" --no-splash >"$work/log" 2>&1 &
  pid=$!
  sleep 1.5
  # The first start's notice, then the mode key into desktop pen mode.
  xdotool key Return
  sleep 0.5
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
fi
sleep 0.8
"$YNK_LATENCY_TOOL" "$pid" 150 6 1000 10
