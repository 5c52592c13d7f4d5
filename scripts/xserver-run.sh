#!/usr/bin/env bash
# Runs a command under a private test X server: Xvfb on a free display, openbox and picom,
# with one monitor or two side by side (1920x1080 each unless --size says otherwise), and a
# private D-Bus session bus
# (DBUS_SESSION_BUS_ADDRESS). Waits until each part is ready, and ends everything it started
# by PID, also when it is interrupted or killed itself.
# Exits with the command's status (1 when the X server could not be set up).
# Usage: xserver-run.sh [--monitors 1|2] [--size WxH] [--no-wm] [--no-compositor] -- command [args...]
# Functions below run from traps and through wait_ready.
# shellcheck disable=SC2317
set -uo pipefail

usage() {
  echo "usage: $0 [--monitors 1|2] [--size WxH] [--no-wm] [--no-compositor] -- command [args...]" >&2
  exit 2
}

monitors=1
size=1920x1080
wm=1
compositor=1
while (($#)); do
  case "$1" in
    --monitors)
      (($# >= 2)) || usage
      monitors="$2"
      shift 2
      ;;
    --size)
      (($# >= 2)) || usage
      size="$2"
      shift 2
      ;;
    --no-wm) wm=0; shift ;;
    --no-compositor) compositor=0; shift ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
(($# > 0)) || usage
[[ "$monitors" == 1 || "$monitors" == 2 ]] || usage
# One monitor's size in pixels.
[[ "$size" =~ ^([1-9][0-9]{2,4})x([1-9][0-9]{2,4})$ ]] || usage
mon_w=${BASH_REMATCH[1]}
mon_h=${BASH_REMATCH[2]}

for tool in Xvfb xdpyinfo xrandr xprop xwininfo dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "xserver-run: $tool is missing" >&2; exit 1; }
done
((wm == 0)) || command -v openbox >/dev/null || { echo "xserver-run: openbox is missing" >&2; exit 1; }
((compositor == 0)) || command -v picom >/dev/null || { echo "xserver-run: picom is missing" >&2; exit 1; }

width=$((mon_w * monitors))
tmp=$(mktemp -d "${TMPDIR:-/tmp}/xserver-run.XXXXXX")
# "pid start-time" per line, for the watchdog.
pidfile="$tmp/pids"
: >"$pidfile"
pids=()
cmd_pid=""
watchdog_pid=""

# A process's start time (field 22 of /proc/PID/stat): with the PID it names the process
# for good, even once the PID is reused.
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

started() {  # pid
  pids+=("$1")
  echo "$1 $(start_time "$1")" >>"$pidfile"
}

# Ends APid: TERM, then KILL if it is still there after five seconds.
stop_pid() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup() {
  trap - EXIT INT TERM HUP
  [[ -n "$cmd_pid" ]] && stop_pid "$cmd_pid"
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    stop_pid "${pids[i]}"
  done
  [[ -n "$watchdog_pid" ]] && stop_pid "$watchdog_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "xserver-run: $1" >&2
  [[ -n "${2:-}" && -s "$2" ]] && cat "$2" >&2
  exit 1
}

# Polls a command until it succeeds; fails when the process APid died or after ~10 s.
wait_ready() {  # pid what log command...
  local pid=$1 what=$2 log=$3
  shift 3
  for _ in $(seq 1 200); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what exited" "$log"
    sleep 0.05
  done
  fail "$what did not get ready" "$log"
}

# Should this script be killed outright (no traps run), the watchdog ends what it started.
# It checks start times before killing, so a PID reused meanwhile is left alone.
(
  trap '' INT HUP
  nap=""
  trap '[[ -n "$nap" ]] && kill "$nap" 2>/dev/null; exit 0' TERM
  parent=$$
  while kill -0 "$parent" 2>/dev/null; do
    sleep 1 &
    nap=$!
    wait "$nap"
  done
  tac "$pidfile" 2>/dev/null | while read -r pid since; do
    [[ -n "$since" && "$(start_time "$pid")" == "$since" ]] && kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

# Xvfb writes the display number it chose on the given descriptor (-displayfd), so parallel
# runs never race for a number.
exec 5>"$tmp/display"
Xvfb -displayfd 5 -screen 0 "${width}x${mon_h}x24" -nolisten tcp -noreset +extension RANDR \
  </dev/null >"$tmp/xvfb.log" 2>&1 &
started $!
exec 5>&-
xvfb_pid=${pids[0]}
wait_ready "$xvfb_pid" Xvfb "$tmp/xvfb.log" test -s "$tmp/display"
num=$(head -n1 "$tmp/display" | tr -d '[:space:]')
[[ "$num" =~ ^[0-9]+$ ]] || fail "Xvfb gave no display number" "$tmp/xvfb.log"
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
wait_ready "$xvfb_pid" Xvfb "$tmp/xvfb.log" xdpyinfo

if ((monitors == 2)); then
  # 96 dpi, as Xvfb's own screen: 1920 px are 508 mm.
  mm_w=$(((mon_w * 254 + 480) / 960))
  mm_h=$(((mon_h * 254 + 480) / 960))
  xrandr --setmonitor A "$mon_w/${mm_w}x$mon_h/$mm_h+0+0" screen >/dev/null 2>&1
  xrandr --setmonitor B "$mon_w/${mm_w}x$mon_h/$mm_h+$mon_w+0" none >/dev/null 2>&1
  two_monitors() { [[ $(xrandr --listmonitors 2>/dev/null | head -n1) == "Monitors: 2" ]]; }
  wait_ready "$xvfb_pid" "xrandr --setmonitor" "$tmp/xvfb.log" two_monitors
fi

# A session bus of its own, so that programs under test find each other and nothing else.
exec 6>"$tmp/bus-address"
dbus-daemon --session --nofork --nopidfile --address="unix:path=$tmp/bus" --print-address=6 \
  </dev/null >"$tmp/dbus.log" 2>&1 &
started $!
exec 6>&-
wait_ready "${pids[-1]}" dbus-daemon "$tmp/dbus.log" test -s "$tmp/bus-address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus-address")
export DBUS_SESSION_BUS_ADDRESS

if ((wm)); then
  openbox --sm-disable </dev/null >"$tmp/openbox.log" 2>&1 &
  started $!
  # openbox names its check window on the root early, and sets the work area once it has
  # taken over the screen.
  wm_ready() {
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* &&
      $(xprop -root _NET_WORKAREA 2>/dev/null) == *=* ]]
  }
  wait_ready "${pids[-1]}" openbox "$tmp/openbox.log" wm_ready
fi
if ((compositor)); then
  picom --backend xrender --config /dev/null </dev/null >"$tmp/picom.log" 2>&1 &
  started $!
  # picom's window owns the compositor selection.
  wait_ready "${pids[-1]}" picom "$tmp/picom.log" xwininfo -name picom
fi

# In the background so that a signal reaches the traps at once; stdin stays the caller's.
"$@" <&0 &
cmd_pid=$!
echo "$cmd_pid $(start_time "$cmd_pid")" >>"$pidfile"
wait "$cmd_pid"
rc=$?
cmd_pid=""
exit "$rc"
