#!/usr/bin/env bash
# The native overlay when its output goes away: with the drawing on the second of two outputs,
# that output is removed; the overlay moves to the first, shows the drawing there, says so and
# goes on drawing. The headless outputs of the harness's sway cannot be removed, so the
# program runs in a nested sway on the Wayland backend, whose outputs are windows of the
# harness's sway: closing one removes that output. Qt's windows stay on the harness's XWayland.
# Usage: native_outputs.sh PROGRAM HARNESS_DIR   (exit 77: skipped)
set -euo pipefail
program=$1
harness=$2
if [[ ! -x "$harness/wl-session.sh" ]]; then
  echo "SKIP: no Wayland harness at $harness"
  exit 77
fi
if ! "$harness/wl-session.sh" check >/dev/null 2>&1; then
  echo "SKIP: the Wayland harness lacks packages: $("$harness/wl-session.sh" check 2>&1 | tail -n 1)"
  exit 77
fi

if [[ -z "${WLT_FIFO:-}" ]]; then
  exec "$harness/wl-session.sh" run --size 1280x720 -- "$0" "$program" "$harness"
fi

work=$(mktemp -d)
pids=()
nested_pid=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [[ -n $nested_pid ]]; then
    kill "$nested_pid" 2>/dev/null || true
    wait "$nested_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
input() { "$harness/wl-input.sh" "$@"; }
fail() {
  echo "FAIL: $*"
  [[ -f "$work/prog.log" ]] && sed 's/^/  program: /' "$work/prog.log" | tail -n 20
  [[ -f "$work/nested.log" ]] && sed 's/^/  nested sway: /' "$work/nested.log" | tail -n 10
  # What the failed check saw (its last screenshot), the screen now and the logs.
  local out=${YNK_TEST_OUTPUT_DIR:-/tmp}
  mkdir -p "$out"
  [[ -f "$work/shot.ppm" ]] && cp "$work/shot.ppm" "$out/native_outputs_fail.ppm" 2>/dev/null
  grim "$out/native_outputs_fail_after.png" 2>/dev/null || true
  cp "$work"/*.log "$out/" 2>/dev/null || true
  exit 1
}

# The nested sway runs as the harness's sway user (sway refuses root), in a runtime directory
# of its own that the program, as root, reaches too.
sway_uid=$(stat -c %u "$SWAYSOCK")
sway_gid=$(stat -c %g "$SWAYSOCK")
outer=$(readlink -f "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY")
mkdir -m 0700 "$work/nested" "$work/nested/home"
cat >"$work/nested/sway.config" <<'CONFIG'
output WL-1 position 0 0 bg #203040 solid_color
output WL-2 position 640 0 bg #203040 solid_color
xwayland disable
default_border none
CONFIG
chmod 0755 "$work"
chmod 0644 "$work/nested/sway.config"
chown -R "$sway_uid:$sway_gid" "$work/nested"
nested_env=(HOME="$work/nested/home" XDG_RUNTIME_DIR="$work/nested" WAYLAND_DISPLAY="$outer"
  WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
if [[ $sway_uid == "$(id -u)" ]]; then
  env -i PATH="$PATH" "${nested_env[@]}" sway -c "$work/nested/sway.config" \
    </dev/null >"$work/nested.log" 2>&1 &
else
  env -i PATH="$PATH" setpriv --reuid="$sway_uid" --regid="$sway_gid" --clear-groups -- \
    env "${nested_env[@]}" sway -c "$work/nested/sway.config" </dev/null >"$work/nested.log" 2>&1 &
fi
nested_pid=$!
nested_sock=
for _ in $(seq 100); do
  nested_sock=$(find "$work/nested" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit 2>/dev/null)
  [[ -n $nested_sock && -S "$work/nested/wayland-1" ]] && break
  sleep 0.1
done
[[ -n $nested_sock ]] || fail "the nested sway did not start"
nested() { SWAYSOCK=$nested_sock swaymsg "$@"; }
# Each nested output a 640x480 window side by side, so the harness's pointer at X Y is the
# nested pointer at X Y.
for i in 1 2; do
  for _ in $(seq 100); do
    # Read whole: grep -q leaves at its match and swaymsg would end on SIGPIPE (pipefail).
    tree=$(swaymsg -t get_tree) && grep -q "\"wlroots - WL-$i\"" <<<"$tree" && break
    sleep 0.1
  done
  swaymsg "[title=\"wlroots - WL-$i\"] floating enable, resize set 640 480, move position $(((i - 1) * 640)) 0" >/dev/null ||
    fail "the window of nested output WL-$i is not there"
done
nested_outputs() { nested -t get_outputs | python3 -c '
import json, sys
print(" ".join("%s:%d,%d,%dx%d" % (o["name"], o["rect"]["x"], o["rect"]["y"], o["rect"]["width"],
                                   o["rect"]["height"]) for o in json.load(sys.stdin)))'; }
for _ in $(seq 100); do
  [[ "$(nested_outputs)" == "WL-1:0,0,640x480 WL-2:640,0,640x480" ]] && break
  sleep 0.1
done
[[ "$(nested_outputs)" == "WL-1:0,0,640x480 WL-2:640,0,640x480" ]] ||
  fail "the nested outputs are $(nested_outputs)"

# A drag from X1 Y1 to X2 Y2 in the nested sway. The pointer moves there first: entering
# another output's window tells the nested sway no position until the next motion.
stroke() {
  input move $(($1 + 5)) $(($2 + 5))
  input drag "$@" 20 5
  input move 320 470
}
# The colour at X Y of output OUT of the nested sway, as "R G B".
pixel() {
  WAYLAND_DISPLAY="$work/nested/wayland-1" grim -o "$1" -t ppm "$work/shot.ppm"
  python3 - "$work/shot.ppm" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w = int(parts[1]); x = int(sys.argv[2]); y = int(sys.argv[3])
px = parts[4][(y * w + x) * 3:(y * w + x) * 3 + 3]
print(px[0], px[1], px[2])
PY
}
is_ink() {
  local r g b
  read -r r g b <<<"$(pixel "$@")"
  [[ $r -lt 40 && $g -lt 40 && $b -lt 40 ]]
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$XDG_CONFIG_HOME/Mirelta/ynkora-desktop"
printf '[Desktop]\nCaptureMonitor=1\n' >"$XDG_CONFIG_HOME/Mirelta/ynkora-desktop/Setup.ini"
# The notice about the session, ticked off before: the small outputs have no room beside it.
mkdir -p "$XDG_STATE_HOME/Mirelta/ynkora-desktop"
echo wayland >"$XDG_STATE_HOME/Mirelta/ynkora-desktop/notices"
unset YNK_PLATFORM
export QT_QPA_PLATFORM=xcb
WAYLAND_DISPLAY="$work/nested/wayland-1" "$program" --no-splash --pen >"$work/prog.log" 2>&1 &
pids+=($!)

# A stroke on the second output, the capture monitor.
inked=0
for _ in $(seq 50); do
  stroke 680 40 880 40
  is_ink WL-2 140 40 && inked=1 && break
  sleep 0.2
done
[[ $inked == 1 ]] || fail "no stroke inks on the second output"
echo "ok: the overlay draws on the second output"

# The second output goes: the overlay moves to the first with the drawing.
swaymsg '[title="wlroots - WL-2"] kill' >/dev/null
for _ in $(seq 100); do
  [[ "$(nested_outputs)" == "WL-1:0,0,640x480" ]] && break
  sleep 0.1
done
[[ "$(nested_outputs)" == "WL-1:0,0,640x480" ]] || fail "the second output stayed: $(nested_outputs)"
moved=0
for _ in $(seq 100); do
  is_ink WL-1 140 40 && moved=1 && break
  sleep 0.1
done
[[ $moved == 1 ]] || fail "the drawing did not come to the first output ($(pixel WL-1 140 40))"
echo "ok: when its output goes the overlay moves to the one left, with the drawing"
for _ in $(seq 100); do
  [[ "$(pixel WL-1 320 240)" != "32 48 64" ]] && break
  sleep 0.1
done
[[ "$(pixel WL-1 320 240)" != "32 48 64" ]] || fail "no notice says the monitor went"
echo "ok: a notice says so"
inked=0
for _ in $(seq 50); do
  stroke 40 450 240 450
  is_ink WL-1 140 450 && inked=1 && break
  sleep 0.2
done
[[ $inked == 1 ]] || fail "no stroke inks on the first output after the move"
echo "ok: the overlay goes on drawing on the first output"

# The drawing's history came along: Ctrl+Z takes back the stroke just drawn, and then the one
# drawn on the second output.
undone() {  # waits until X Y of the first output is no longer ink
  for _ in $(seq 100); do
    is_ink WL-1 "$1" "$2" || return 0
    sleep 0.1
  done
  return 1
}
input key ctrl+z
undone 140 450 || fail "Ctrl+Z after the move did not take back the stroke drawn on the first output"
is_ink WL-1 140 40 || fail "one Ctrl+Z took back both strokes"
input key ctrl+z
undone 140 40 || fail "the stroke drawn on the second output is not in the history after the move"
echo "ok: the history came along: Ctrl+Z takes back both strokes in turn"
