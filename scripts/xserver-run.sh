#!/usr/bin/env bash
# Runs a command under a private test X server: Xvfb on a free display, openbox and picom,
# with one monitor or two side by side. Ends everything it started, by PID.
# Usage: xserver-run.sh [--monitors 1|2] [--no-wm] [--no-compositor] -- command [args...]
set -uo pipefail

monitors=1
wm=1
compositor=1
while (($#)); do
  case "$1" in
    --monitors) monitors="$2"; shift 2 ;;
    --no-wm) wm=0; shift ;;
    --no-compositor) compositor=0; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if (($# == 0)); then
  echo "usage: $0 [--monitors 1|2] [--no-wm] [--no-compositor] -- command [args...]" >&2
  exit 2
fi

width=1920
if ((monitors == 2)); then
  width=3840
fi

pids=()
tmp=$(mktemp -d)
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it chose on the given descriptor (-displayfd), so parallel
# runs never race for a number.
exec 5>"$tmp/display"
Xvfb -displayfd 5 -screen 0 "${width}x1080x24" -nolisten tcp -noreset +extension RANDR \
  >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 1 200); do
  [[ -s "$tmp/display" ]] && break
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "xserver-run: Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
num=$(head -n1 "$tmp/display" | tr -d '[:space:]')
if [[ -z "$num" ]]; then
  echo "xserver-run: Xvfb gave no display number" >&2
  exit 1
fi
export DISPLAY=":$num"
unset WAYLAND_DISPLAY

for _ in $(seq 1 200); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

if ((monitors == 2)); then
  xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null 2>&1
  xrandr --setmonitor B 1920/508x1080/286+1920+0 none >/dev/null 2>&1
  for _ in $(seq 1 100); do
    [[ $(xrandr --listmonitors 2>/dev/null | head -n1 | awk '{print $2}') == 2 ]] && break
    sleep 0.05
  done
fi

if ((wm)); then
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  pids+=($!)
  # openbox owns the WM_S0 selection once it manages the screen.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi
if ((compositor)); then
  picom --backend xrender --config /dev/null >"$tmp/picom.log" 2>&1 &
  pids+=($!)
  # picom names the window that owns the compositor selection after itself.
  for _ in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -qi picom && break
    sleep 0.05
  done
fi

"$@"
rc=$?
exit $rc
