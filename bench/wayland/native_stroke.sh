#!/usr/bin/env bash
# A 1 kHz stroke under the headless sway harness: whether every motion is inked, the program's
# CPU per motion and, on the native layer-shell overlay, the time from reading each
# wl_pointer.motion to the wl_surface.commit whose buffer holds its ink.
#   native_stroke.sh [--platform wayland-native|xwayland] PROGRAM HARNESS_DIR [MOTIONS]
# (default: the native overlay, 1000 motions). The stroke comes from stroke_driver.c, a virtual
# pointer of its own paced on a fixed 1 ms clock. Prints key=value lines; one run, started
# fresh. Reports, never fails on a figure.
set -euo pipefail
platform=wayland-native
if [[ "${1:-}" == --platform ]]; then
  platform=$2
  shift 2
fi
program=$(realpath "$1")
harness=$(realpath "$2")
motions=${3:-1000}
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${WLT_FIFO:-}" ]]; then
  exec "$harness/wl-session.sh" run --size 1280x720 -- "$0" --platform "$platform" "$program" \
    "$harness" "$motions"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The driver, with its protocol code generated from the system's XML files.
vptr=$(dpkg -L librust-wayland-protocols-dev 2>/dev/null | grep -m1 'wlr-virtual-pointer-unstable-v1\.xml$' || true)
xdgo=/usr/share/wayland-protocols/unstable/xdg-output/xdg-output-unstable-v1.xml
if [[ -z $vptr || ! -r $xdgo ]]; then
  echo "native_stroke.sh: needs librust-wayland-protocols-dev and wayland-protocols" >&2
  exit 1
fi
for xml in "$vptr" "$xdgo"; do
  base=$(basename "$xml" .xml)
  wayland-scanner client-header "$xml" "$work/$base-client-protocol.h"
  wayland-scanner private-code "$xml" "$work/$base-protocol.c"
done
gcc -O2 -Wall -Wextra -I"$work" -o "$work/stroke_driver" "$here/stroke_driver.c" \
  "$work"/*-protocol.c -lwayland-client

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$HOME"
export QT_QPA_PLATFORM=xcb YNK_PLATFORM=$platform
input() { "$harness/wl-input.sh" "$@"; }

# A zigzag one pixel to the right per motion, 16 pixels up and down below the notice: a motion
# left out or joined to the next as a chord leaves its corner without ink (within 2 pixels).
stroke() { "$work/stroke_driver" 100 600 "$motions" 1000; }

# The program's CPU in nanoseconds, over all its threads (schedstat).
cpu_ns() {
  local sum=0 f v
  for f in /proc/"$pid"/task/*/schedstat; do
    read -r v _ <"$f" || continue
    sum=$((sum + v))
  done
  echo "$sum"
}

run() {
  env ${1:+WAYLAND_DEBUG=client} "$program" --no-splash --pen >"$work/prog.log" 2>&1 &
  pid=$!
  # Up once a stroke shows (the first press also takes the keyboard and the notice's place).
  for _ in $(seq 100); do
    input drag 100 650 300 650 10 5
    input move 5 700
    grim -t ppm "$work/up.ppm"
    if python3 - "$work/up.ppm" <<'PY'; then break; fi
import sys
d = open(sys.argv[1], 'rb').read(); p = d.split(maxsplit=4); w = int(p[1])
px = p[4][(650 * w + 200) * 3:(650 * w + 200) * 3 + 3]
sys.exit(0 if max(px) < 60 else 1)
PY
    # Through XWayland the start notice keeps the drawing off the screen until it is closed.
    [[ $platform == xwayland ]] && input key return
    sleep 0.2
  done
  sleep 1
}

# 1. CPU per motion and the ink, without protocol logging.
run
before=$(cpu_ns)
stroke >"$work/driver.txt"
input move 5 700
sleep 1
after=$(cpu_ns)
grim -t ppm "$work/shot.ppm"
inked=$(python3 - "$work/shot.ppm" "$motions" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read(); p = d.split(maxsplit=4); w = int(p[1]); px = p[4]
n = int(sys.argv[2]); hit = 0
for i in range(1, n + 1):
    x, y = 100 + i, (592 if i % 2 else 608)
    # Ink within 2 pixels, as the X11 harness counts it.
    near = [(x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3)]
    if any(max(px[(b * w + a) * 3:(b * w + a) * 3 + 3]) < 60 for a, b in near): hit += 1
print(hit)
PY
)
if [[ -n "${NATIVE_STROKE_SHOT:-}" ]]; then
  grim "$NATIVE_STROKE_SHOT"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
inject=$(sed -n 's/^inject_s=//p' "$work/driver.txt")
echo "platform=$platform"
echo "motions=$motions"
echo "inject_s=$inject"
echo "rate_eps=$(awk -v s="$inject" -v n="$motions" 'BEGIN { printf "%.0f", n / s }')"
echo "inked_pct=$(awk -v h="$inked" -v n="$motions" 'BEGIN { printf "%.1f", 100 * h / n }')"
echo "cpu_s=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
echo "cpu_us_per_motion=$(awk -v a="$before" -v b="$after" -v n="$motions" 'BEGIN { printf "%.1f", (b - a) / 1e3 / n }')"
[[ $platform == wayland-native ]] || exit 0

# 2. Motion to the commit that holds its ink, from the protocol log's own clock (milliseconds).
# The stroke moves one pixel right per motion, so the right edge of a commit's damage in the
# stroke's rows tells the last motion it holds; the pen's reach past the point is the edge of
# the widest damage less the last motion's x, a pixel less for a point drawn upwards (so a
# commit may be counted as holding one motion more than it does: a millisecond).
run debug
: >"$work/prog.log"
stroke >/dev/null
sleep 1
python3 - "$work/prog.log" "$motions" <<'PY'
import re, sys
motion = re.compile(r'^\[\s*([0-9.]+)\] wl_pointer@\d+\.motion\((\d+), ([0-9.]+), ([0-9.]+)\)')
damage = re.compile(r'^\[\s*([0-9.]+)\]\s+-> wl_surface@\d+\.damage_buffer\((-?\d+), (-?\d+), (\d+), (\d+)\)')
commit = re.compile(r'^\[\s*([0-9.]+)\]\s+-> wl_surface@\d+\.commit\(')
n = int(sys.argv[2])
moves, commits, right = [], [], -1
for line in open(sys.argv[1], errors='replace'):
    m = motion.match(line)
    if m:
        x = round(float(m.group(3)))
        if 100 < x <= 100 + n: moves.append((float(m.group(1)), x, int(m.group(2))))
        continue
    d = damage.match(line)
    if d:
        x, y, w, h = (int(v) for v in d.groups()[1:])
        # Only damage in the stroke's rows, and not a whole-surface redraw.
        if y <= 608 and y + h > 592 and not (x <= 0 and w >= 1280): right = max(right, x + w)
        continue
    c = commit.match(line)
    if c:
        commits.append((float(c.group(1)), right))
        right = -1
if not moves or not commits:
    print("motion_to_commit=none")
    sys.exit(0)
reach = max(r for _, r in commits) - (100 + n) - 1
# The motion's own time is the compositor's, in whole milliseconds: the quickest read of the
# stroke gives the two clocks' offset, so the second figure adds what waited unread.
offset = min(t - ms for t, _, ms in moves)
lat, sent, k = [], [], 0
for t, x, ms in moves:
    while k < len(commits) and (commits[k][0] < t or commits[k][1] - reach < x): k += 1
    if k == len(commits): break
    lat.append(commits[k][0] - t)
    sent.append(commits[k][0] - (ms + offset))
lat.sort()
sent.sort()
span = (moves[-1][0] - moves[0][0]) / 1000
during = sum(1 for t, _ in commits if moves[0][0] <= t <= moves[-1][0])
q = lambda v, f: v[min(len(v) - 1, int(f * len(v)))]
print("motions_read=%d" % len(moves))
print("commits_per_s=%.0f" % (during / span if span > 0 else 0))
print("motion_to_commit_n=%d" % len(lat))
print("motion_to_commit_ms_p50=%.2f" % q(lat, 0.50))
print("motion_to_commit_ms_p95=%.2f" % q(lat, 0.95))
print("motion_to_commit_ms_max=%.2f" % lat[-1])
print("sent_to_commit_ms_p50=%.2f" % q(sent, 0.50))
print("sent_to_commit_ms_p95=%.2f" % q(sent, 0.95))
PY
