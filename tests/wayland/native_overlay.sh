#!/usr/bin/env bash
# The native layer-shell overlay, the default where layer-shell is offered, on a headless sway:
# a stroke drawn with the virtual pointer shows in a screenshot and in --save over the desktop's
# copy; in desktop pen mode a click and a key do not reach the native window beneath, a digit
# takes a stocked pen, a held key the stroke's tool and Ctrl+Z undoes; in cursor mode a click
# on an empty spot does and a click on ink does not; the toolbar, its popup and tooltips are
# drawn and take their clicks; a dialog lowers the overlay and has the keys, which come back to
# the overlay after it; the mode key typed on the overlay and --toggle switch the mode; two
# outputs (see there).
# Usage: native_overlay.sh PROGRAM HARNESS_DIR   (exit 77: skipped)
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
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
input() { "$harness/wl-input.sh" "$@"; }
fail() {
  echo "FAIL: $*"
  [[ -f "$work/prog.log" ]] && sed 's/^/  program: /' "$work/prog.log" | tail -n 20
  # What the failed check saw (its last screenshot), the screen now and the logs.
  local out=${YNK_TEST_OUTPUT_DIR:-/tmp}
  mkdir -p "$out"
  [[ -f "$work/shot.ppm" ]] && cp "$work/shot.ppm" "$out/native_overlay_fail.ppm" 2>/dev/null
  grim "$out/native_overlay_fail_after.png" 2>/dev/null || true
  cp "$work"/*.log "$out/" 2>/dev/null || true
  exit 1
}
# The colours at X on rows Y to Y+N-1 (N: 1 if not given) of a fresh screenshot, one "R G B" a line.
pixels() {
  grim -t ppm "$work/shot.ppm"
  python3 - "$work/shot.ppm" "$1" "$2" "${3:-1}" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w = int(parts[1]); x = int(sys.argv[2]); y = int(sys.argv[3])
for yy in range(y, y + int(sys.argv[4])):
    px = parts[4][(yy * w + x) * 3:(yy * w + x) * 3 + 3]
    print(px[0], px[1], px[2])
PY
}
# The colour at X Y of a fresh screenshot, as "R G B".
pixel() {
  pixels "$1" "$2"
}
# Waits up to 10 s for the pixel at X Y to be dark (ink), of any ink (ink_or_colour), the
# background ("bg"), the probe's colour ("probe"), a tooltip's ("tip") or anything else ("drawn").
wait_pixel() {
  local want=$3 got
  for _ in $(seq 100); do
    got=$(pixel "$1" "$2")
    read -r r g b <<<"$got"
    if [[ $want == ink && $r -lt 40 && $g -lt 40 && $b -lt 40 ]]; then return 0; fi
    if [[ $want == bg && "$got" == "32 48 64" ]]; then return 0; fi
    if [[ $want == probe && "$got" == "51 102 204" ]]; then return 0; fi
    if [[ $want == tip && "$got" == "255 255 220" ]]; then return 0; fi
    if [[ $want == drawn && "$got" != "51 102 204" && "$got" != "32 48 64" ]]; then return 0; fi
    # Any ink: neither the probe's colour nor the background.
    if [[ $want == ink_or_colour && "$got" != "51 102 204" && "$got" != "32 48 64" ]]; then
      return 0
    fi
    sleep 0.1
  done
  fail "pixel $1 $2 is $got, not $want"
}
# A thin line may fall on the rows beside the one the pointer moved along: any of five counts.
# Exits 0 when X on rows Y-2..Y+2 shows neither the probe's colour nor the background.
inked_near() {
  local px
  while read -r px; do
    [[ "$px" != "51 102 204" && "$px" != "32 48 64" ]] && return 0
  done < <(pixels "$1" $(($2 - 2)) 5)
  return 1
}
# Our window titled NAME in sway's tree: "focused" (it has the keyboard), "shown" or "none".
# The tree is read whole: swaymsg piped into grep -q may be ended by SIGPIPE (a failure under
# pipefail) while the match is already found.
window_state() {
  local tree
  tree=$(swaymsg -t get_tree) || { echo "unreadable"; return 0; }
  python3 -c '
import json, sys
def find(n):
    if n.get("name") == sys.argv[1]:
        return "focused" if n.get("focused") else "shown"
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        r = find(c)
        if r:
            return r
    return None
print(find(json.loads(sys.stdin.read())) or "none")' "$1" <<<"$tree"
}
# Waits up to 10 s for the window titled NAME to be in STATE (see window_state).
wait_window() {
  local got
  for _ in $(seq 100); do
    got=$(window_state "$1")
    [[ $got == "$2" ]] && return 0
    sleep 0.1
  done
  fail "${3:-the window $1} is $got, not $2"
}
wait_log() {
  for _ in $(seq 100); do
    grep -q "$2" "$1" && return 0
    sleep 0.1
  done
  fail "no '$2' in $1"
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$HOME"
# The native overlay is the default where the compositor offers layer-shell.
unset YNK_PLATFORM
export QT_QPA_PLATFORM=xcb

# A native window beneath, filling the output.
probe=$("$harness/wl-session.sh" build wl-probe)
"$probe" probe 3366cc >"$work/probe.log" 2>&1 &
pids+=($!)
wait_log "$work/probe.log" '^drawn'

"$program" --no-splash --pen >"$work/prog.log" 2>&1 &
pids+=($!)
# The overlay is up once it takes the pointer: the probe loses it.
input move 640 600
if grep -q "runs through XWayland" "$work/prog.log"; then fail "the native overlay was not chosen"; fi

# A stroke across the top of the output, away from the notice in the middle.
for _ in $(seq 50); do
  input drag 100 100 500 100 20 5
  input move 5 700
  got=$(pixel 300 100)
  read -r r g b <<<"$got"
  [[ $r -lt 40 && $g -lt 40 && $b -lt 40 ]] && break
  sleep 0.2
done
wait_pixel 300 100 ink
echo "ok: the stroke shows on the layer surface"

# The notice about the session lies in the surface, with a title bar of its own: dragged by it
# the notice moves, as a window does.
notice_top() {  # the first row at column X not of colour BG (the probe's), or nothing
  local y=0 px
  while read -r px; do
    [[ "$px" != "${2:-51 102 204}" ]] && { echo "$y"; return 0; }
    y=$((y + 1))
  done < <(pixels "$1" 0 720 2>/dev/null)
  return 1
}
top=
for _ in $(seq 100); do
  top=$(notice_top 640) && break
  sleep 0.1
done
[[ -n $top ]] || fail "no notice is drawn over the middle of the output"
input drag 640 $((top + 5)) 340 $((top + 105)) 20 5
input move 5 700
moved=0
for _ in $(seq 100); do
  [[ "$(pixel 640 $((top + 2)))" == "51 102 204" && "$(pixel 340 $((top + 107)))" != "51 102 204" ]] &&
    moved=1 && break
  sleep 0.1
done
[[ $moved == 1 ]] || fail "the notice did not move with a drag of its title bar"
echo "ok: a notice in the surface moves by its title bar"
# Clicked, the notice has the keys: Escape closes it and does not switch the mode.
input click 340 $((top + 107))
input key esc
input move 5 700
wait_pixel 340 $((top + 107)) probe
inked=0
for _ in $(seq 50); do
  input drag 100 250 500 250 20 5
  input move 5 700
  inked_near 300 250 && inked=1 && break
  sleep 0.2
done
[[ $inked == 1 ]] || fail "Escape typed into the notice switched the mode (a stroke no longer inks)"
echo "ok: Escape closes the notice that has the keys and leaves the mode alone"

# --save holds the ink over the desktop as the compositor copied it: the native window's colour,
# not black and not the overlay's own pixels.
"$program" --save "$work/saved.bmp" >>"$work/prog.log" 2>&1 || fail "--save failed"
bmp_pixel() {
  python3 - "$work/saved.bmp" "$1" "$2" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
off, = struct.unpack_from('<I', d, 10)
w, h = struct.unpack_from('<ii', d, 18)
bpp, = struct.unpack_from('<H', d, 28)
x, y = int(sys.argv[2]), int(sys.argv[3])
row = ((w * bpp // 8) + 3) // 4 * 4
line = y if h < 0 else abs(h) - 1 - y
p = off + line * row + x * (bpp // 8)
print(d[p + 2], d[p + 1], d[p])
PY
}
read -r r g b <<<"$(bmp_pixel 300 100)"
[[ $r -lt 40 && $g -lt 40 && $b -lt 40 ]] || fail "the saved picture lacks the ink ($r $g $b)"
[[ "$(bmp_pixel 100 650)" == "51 102 204" ]] ||
  fail "the saved picture's background is $(bmp_pixel 100 650), not the native window's 51 102 204"
echo "ok: --save holds the ink over the native window's colour"

# Keys typed in a drawing mode go to the overlay once it was clicked, not to the window
# beneath: the digit 3 takes the third stocked pen, which is not the first's black.
keys_before=$(grep -c '^key ' "$work/probe.log" || true)
input key 3
input drag 100 200 500 200 20 5
input move 5 700
wait_pixel 300 200 ink_or_colour
read -r r g b <<<"$(pixel 300 200)"
[[ $r -lt 40 && $g -lt 40 && $b -lt 40 ]] && fail "the digit 3 did not take another pen (still black)"
[[ $(grep -c '^key ' "$work/probe.log" || true) -eq $keys_before ]] ||
  fail "a key typed in desktop pen mode reached the window beneath"
echo "ok: a digit typed in desktop pen mode takes a stocked pen and stays with the overlay"

# A key held while pressing the pointer takes that stroke's tool, also when only the layer
# surface saw it (XWayland never does): S draws a rectangle, whose top edge a freehand diagonal
# from corner to corner would not touch.
input keydown s
input drag 50 450 300 600 20 5
input keyup s
input move 5 700
inked=0
for _ in $(seq 100); do
  inked_near 200 450 && inked=1 && break
  sleep 0.1
done
[[ $inked == 1 ]] || fail "the stroke with S held is no rectangle (nothing on its top edge)"
echo "ok: a key held on the overlay takes the stroke's tool"
# Ctrl keys typed on the overlay: Ctrl+Z takes the rectangle back.
input key ctrl+z
gone=0
for _ in $(seq 100); do
  inked_near 200 450 || { gone=1; break; }
  sleep 0.1
done
[[ $gone == 1 ]] || fail "Ctrl+Z typed on the overlay did not undo the rectangle"
echo "ok: Ctrl+Z typed on the overlay undoes"

presses() { grep -c 'pointer button 0x110 press' "$work/probe.log" || true; }
# Desktop pen mode takes every click (this one draws a dot away from the spots used below).
n0=$(presses)
input click 900 600

# Cursor mode by the mode key typed on the overlay (it has the keys since the click): the ink
# stays, empty spots pass clicks to the probe. Each click waits a second for the probe before
# the next, so only the first that arrives is counted; the switch comes at the next tick of the
# watch, so a click before it draws a dot, and each try is at a new spot.
input key esc
arrived=0
for i in $(seq 20); do
  n=$(presses)
  input click $((60 + 40 * i)) 680
  for _ in $(seq 10); do
    [[ $(presses) -gt $n ]] && arrived=1 && break
    sleep 0.1
  done
  [[ $arrived == 1 ]] && break
done
[[ $arrived == 1 ]] || fail "the mode key did not switch to cursor mode, or a click on an empty spot there did not reach the window beneath"
echo "ok: the mode key typed on the overlay switches to cursor mode, where a click on an empty spot reaches the native window beneath"
[[ $(presses) -eq $((n0 + 1)) ]] ||
  fail "a click in desktop pen mode reached the window beneath ($(presses) presses since $n0)"
echo "ok: in desktop pen mode a click does not reach the native window beneath"
wait_pixel 300 100 ink
n=$(grep -c 'pointer button' "$work/probe.log" || true)
input click 300 100
# The probe would have logged the click by the time a second click elsewhere arrives.
input click 640 650
for _ in $(seq 100); do
  m=$(grep -c 'pointer button' "$work/probe.log" || true)
  [[ $((m - n)) -ge 2 ]] && break
  sleep 0.1
done
[[ $((m - n)) -eq 2 ]] || fail "a click on ink reached the window beneath ($((m - n)) button events, want 2)"
echo "ok: a click on ink stays with the overlay"

# The toolbar is drawn into the surface and in cursor mode takes its clicks: its menu button
# opens the popup, drawn over the output, and no click reaches the probe.
wait_pixel 1264 15 drawn
n=$(presses)
input click 1264 15
input move 1000 700
wait_pixel 300 650 drawn
echo "ok: the toolbar shows and its menu button opens the popup"
# About, a modal dialog: the overlay goes beneath the windows and the dialog has the keys.
# Keys typed before the compositor gave the dialog its focus would reach the window beneath.
input click 988 120
wait_window About focused "the About dialog (open, with the keys)"
input move 5 700
wait_pixel 1264 15 probe
echo "ok: a dialog of ours lowers the overlay"
input key return
wait_window About none "the About dialog, after Return,"
wait_pixel 1264 15 drawn
[[ $(presses) -eq $n ]] || fail "a click on the toolbar, popup or dialog reached the window beneath"
echo "ok: the dialog takes the keys and the overlay comes back when it closes"

# A pointer at rest over a toolbar button wakes its tooltip, drawn into the surface beneath
# the button; it goes when the pointer leaves.
input move 1230 15
input move 1234 16
wait_pixel 1200 34 tip
input move 900 300
wait_pixel 1200 34 probe
echo "ok: a toolbar button's tooltip shows on the overlay"

# --toggle goes back to desktop pen mode: a stroke inks again.
"$program" --toggle >>"$work/prog.log" 2>&1 || true
inked=0
for _ in $(seq 50); do
  input drag 600 690 700 690 10 5
  input move 5 700
  inked_near 650 690 && inked=1 && break
  sleep 0.2
done
[[ $inked == 1 ]] || fail "no stroke inks after --toggle back to desktop pen mode"
echo "ok: --toggle switches back to desktop pen mode"

# After a dialog closed in a drawing mode the overlay has the keys again without a click: ?
# shows the key sheet over the whole output, and the next key closes it.
keys_before=$(grep -c '^key ' "$work/probe.log" || true)
input click 1264 15
input move 1000 700
wait_pixel 300 650 drawn
input click 988 120
wait_window About focused "the About dialog (open, with the keys)"
input key return
wait_window About none "the About dialog, after Return,"
wait_pixel 1264 15 drawn
input move 5 700
input key shift+slash
wait_pixel 1000 690 drawn
input key space
wait_pixel 1000 690 probe
[[ $(grep -c '^key ' "$work/probe.log" || true) -eq $keys_before ]] ||
  fail "a key typed after the dialog reached the window beneath"
echo "ok: after a dialog the overlay has the keys: the key sheet shows and closes"

# Two outputs, the drawing on the second (Setup's capture monitor 2): the surface goes there and
# stays, its stroke is inked there, and the first output keeps what it shows.
"$program" --quit >>"$work/prog.log" 2>&1 || true
for _ in $(seq 100); do
  kill -0 "${pids[1]}" 2>/dev/null || break
  sleep 0.1
done
swaymsg create_output >/dev/null || fail "sway made no second output"
ini="$XDG_CONFIG_HOME/Mirelta/ynkora-desktop/Setup.ini"
mkdir -p "$(dirname "$ini")"
touch "$ini"
sed -i '/^CaptureMonitor=/d' "$ini"
if grep -q '^\[Desktop\]' "$ini"; then
  sed -i '/^\[Desktop\]/a CaptureMonitor=1' "$ini"
else
  printf '[Desktop]\nCaptureMonitor=1\n' >>"$ini"
fi
input move 5 700
bg2=$(pixel 1480 100)
"$program" --no-splash --pen >>"$work/prog.log" 2>&1 &
pids+=($!)
inked=0
for _ in $(seq 50); do
  input drag 1380 100 1580 100 10 5
  input move 5 700
  [[ "$(pixel 1480 100)" != "$bg2" ]] && inked=1 && break
  sleep 0.2
done
[[ $inked == 1 ]] || fail "no stroke inks on the second output, the capture monitor"
wait_pixel 300 400 probe
echo "ok: with capture monitor 2 the overlay draws on the second output"

# A plain start shows the splash first, on a layer surface of its own centred on the capture
# monitor, then the overlay; the mode key typed while the splash shows switches the mode once
# the overlay is up, as on X11.
"$program" --quit >>"$work/prog.log" 2>&1 || true
for _ in $(seq 100); do
  kill -0 "${pids[2]}" 2>/dev/null || break
  sleep 0.1
done
# The second output's rectangle in the layout, as "X Y W H".
read -r x2 y2 w2 h2 < <(swaymsg -t get_outputs | python3 -c '
import json, sys
r = next(o["rect"] for o in json.load(sys.stdin) if o["name"] == "HEADLESS-2")
print(r["x"], r["y"], r["width"], r["height"])')
splash_shown() {  # the rainbow at the left edge of the 512x256 splash centred on output 2
  local px r g b
  while read -r px; do
    read -r r g b <<<"$px"
    [[ $r -gt 200 && $g -lt 60 ]] && return 0
  done < <(pixels $((x2 + w2 / 2 - 240)) $((y2 + h2 / 2 + 102)) 26)
  return 1
}
"$program" >>"$work/prog.log" 2>&1 &
pids+=($!)
seen=0
for _ in $(seq 200); do
  splash_shown && seen=1 && break
  sleep 0.05
done
[[ $seen == 1 ]] || fail "no splash was shown centred on the capture monitor"
echo "ok: a plain start shows the splash centred on the capture monitor"
input key esc
# The compositor had the key once wl-input returned: with the splash still there, it was typed
# during the splash (on a machine this slow that the splash went before, the mode is not asked).
typed_during=0
splash_shown && typed_during=1
wait_pixel $((x2 + w2 - 16)) 15 drawn
for _ in $(seq 100); do
  splash_shown || break
  sleep 0.1
done
splash_shown && fail "the splash stayed after the overlay came up"
echo "ok: the overlay follows the splash"
if [[ $typed_during == 1 ]]; then
  inked=0
  for _ in $(seq 50); do
    input drag 1380 150 1580 150 10 5
    input move 5 700
    [[ "$(pixel 1480 150)" != "$bg2" ]] && inked=1 && break
    sleep 0.2
  done
  [[ $inked == 1 ]] || fail "the mode key typed during the splash did not switch to desktop pen mode"
  echo "ok: the mode key typed during the splash switches the mode once the overlay is up"
else
  echo "note: the splash had gone when the mode key was typed; the switch was not asked"
fi

# In cursor mode a click on the notice gives it the keys, which the program beneath keeps
# otherwise: Return closes it.
"$program" --cursor >>"$work/prog.log" 2>&1 || true
top=
for _ in $(seq 100); do
  top=$(notice_top $((x2 + w2 / 2)) "$bg2") && break
  sleep 0.1
done
[[ -n $top ]] || fail "no notice is drawn over the middle of the capture monitor"
keys_before=$(grep -c '^key ' "$work/probe.log" || true)
closed=0
for _ in $(seq 20); do
  input click $((x2 + w2 / 2)) $((top + 5))
  input key return
  input move 5 700
  for _ in $(seq 10); do
    [[ "$(pixel $((x2 + w2 / 2)) $((top + 5)))" == "$bg2" ]] && closed=1 && break
    sleep 0.1
  done
  [[ $closed == 1 ]] && break
done
[[ $closed == 1 ]] || fail "Return typed after a click on the notice in cursor mode did not close it"
[[ $(grep -c '^key ' "$work/probe.log" || true) -eq $keys_before ]] ||
  fail "a key typed into the notice reached the window beneath"
echo "ok: in cursor mode a click on the notice gives it the keys"
