#!/usr/bin/env bash
# A 1 kHz stroke on the native layer-shell overlay under the headless sway harness: whether
# every motion is inked, the program's CPU per motion, and the time from reading a
# wl_pointer.motion to the next wl_surface.commit (its ink goes into that commit or the one
# after: the figure is the wait for the next buffer).
#   native_stroke.sh PROGRAM HARNESS_DIR [MOTIONS]   (default 1000 motions)
# Prints key=value lines; one run, started fresh. Reports, never fails on a figure.
set -euo pipefail
program=$(realpath "$1")
harness=$(realpath "$2")
motions=${3:-1000}

if [[ -z "${WLT_FIFO:-}" ]]; then
  exec "$harness/wl-session.sh" run --size 1280x720 -- "$0" "$program" "$harness" "$motions"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$HOME"
export QT_QPA_PLATFORM=xcb YNK_PLATFORM=wayland-native
input() { "$harness/wl-input.sh" "$@"; }

# A zigzag one pixel to the right per motion, 16 pixels up and down below the notice: a motion left out or
# joined to the next as a chord leaves its corner without ink (within 2 pixels).
steps() {
  echo "move 100 600"
  echo "down"
  for ((i = 1; i <= motions; i++)); do
    echo "move $((100 + i)) $((i % 2 ? 592 : 608))"
    echo "sleep 1"
  done
  echo "up"
  echo "move 5 700"
}
steps >"$work/steps.txt"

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
    sleep 0.2
  done
  sleep 1
}

# 1. CPU per motion and the ink, without protocol logging.
run
before=$(cpu_ns)
t0=$(date +%s%N)
input <"$work/steps.txt"
t1=$(date +%s%N)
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
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "motions=$motions"
echo "inject_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
echo "rate_eps=$(awk -v a="$t0" -v b="$t1" -v n="$motions" 'BEGIN { printf "%.0f", n / ((b - a) / 1e9) }')"
echo "inked_pct=$(awk -v h="$inked" -v n="$motions" 'BEGIN { printf "%.1f", 100 * h / n }')"
echo "cpu_s=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
echo "cpu_us_per_motion=$(awk -v a="$before" -v b="$after" -v n="$motions" 'BEGIN { printf "%.1f", (b - a) / 1e3 / n }')"

# 2. Motion to commit, from the protocol log's own clock (milliseconds).
run debug
: >"$work/prog.log"
input <"$work/steps.txt"
sleep 1
python3 - "$work/prog.log" <<'PY'
import re, sys
motion = re.compile(r'^\[\s*([0-9.]+)\] wl_pointer@\d+\.motion\(')
commit = re.compile(r'^\[\s*([0-9.]+)\]\s+-> wl_surface@\d+\.commit\(')
waiting, lat = [], []
for line in open(sys.argv[1], errors='replace'):
    m = motion.match(line)
    if m:
        waiting.append(float(m.group(1)))
        continue
    c = commit.match(line)
    if c and waiting:
        t = float(c.group(1))
        lat += [t - w for w in waiting]
        waiting = []
lat.sort()
if not lat:
    print("motion_to_commit=none")
else:
    q = lambda f: lat[min(len(lat) - 1, int(f * len(lat)))]
    print("motion_to_commit_n=%d" % len(lat))
    print("motion_to_commit_ms_p50=%.2f" % q(0.50))
    print("motion_to_commit_ms_p95=%.2f" % q(0.95))
    print("motion_to_commit_ms_max=%.2f" % lat[-1])
PY
