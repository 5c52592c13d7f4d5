#!/usr/bin/env bash
# Soak: the real program under a private test X server, driven with random input for a given
# time (scripts/soak-driver.c: strokes with every tool key, stocked pens, undo, redo,
# erase-all, selections and their edits, zoom, pan, the mode key, the whiteboard, pictures).
# Samples the program's RSS and CPU from /proc every two seconds and prints a summary: RSS at
# the start, the end and its peak, CPU, the longest input-to-screen delay, lost mode-key
# presses. Exits non-zero when the program crashed or stopped answering, or the set-up failed.
# Usage: soak.sh [--minutes N] [--seed S] [--program PATH]
#   (default 30 minutes; the program of build/, built when missing, or PATH)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 [--minutes N] [--seed S] [--program PATH]" >&2
  exit 2
}

minutes=30
seed=$(date +%s)
inner=0
build="$root/build"
program="$build/app/ynkora-desktop"
while (($#)); do
  case "$1" in
    --minutes)
      (($# >= 2)) || usage
      minutes=$2
      shift 2
      ;;
    --seed)
      (($# >= 2)) || usage
      seed=$2
      shift 2
      ;;
    --program)
      (($# >= 2)) || usage
      program=$(realpath "$2")
      shift 2
      ;;
    --inner) inner=1; shift ;;
    *) usage ;;
  esac
done
[[ "$minutes" =~ ^[0-9]+([.][0-9]+)?$ && "$seed" =~ ^[0-9]+$ ]] || usage

driver="$build/soak-driver"

if ((inner == 0)); then
  [[ -x "$program" ]] || bash "$root/scripts/build.sh"
  mkdir -p "$build"
  cc -O2 -Wall -Wextra -Werror -o "$driver" "$root/scripts/soak-driver.c" -lXtst -lXext -lX11 -lm
  exec "$root/scripts/xserver-run.sh" -- "$0" --inner --minutes "$minutes" --seed "$seed" \
    --program "$program"
fi

# ---- Under the test X server ----
work=$(mktemp -d "${TMPDIR:-/tmp}/ynk-soak.XXXXXX")
pid=""
driver_pid=""
# Runs from the trap.
# shellcheck disable=SC2317
cleanup() {
  [[ -z "$driver_pid" ]] || kill -TERM "$driver_pid" 2>/dev/null || true
  [[ -z "$pid" ]] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Its own settings and journal: the toolbar in the right top corner, Escape as the mode key.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME/Mirelta/ynkora-desktop" "$work/pictures"
printf '[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=0\nModeKey=1\n' \
  >"$XDG_CONFIG_HOME/Mirelta/ynkora-desktop/Setup.ini"

"$program" >"$work/program.log" 2>&1 &
pid=$!
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
echo "soak: ${minutes} min, seed $seed, program PID $pid"
"$driver" -p "$pid" -t "$seconds" -s "$seed" -P "$work/pictures" >"$work/driver.log" 2>&1 &
driver_pid=$!

tick=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime of the program
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $((${12} + ${13}))
}
rss_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null
}

journal="$XDG_STATE_HOME/Mirelta/ynkora-desktop/journal.ynkj"
journal_bytes() {
  stat -c %s "$journal" 2>/dev/null || echo 0
}
# After the first minute: RSS then, and the bytes appended to the journal since (growth
# between samples; a compaction shrinks the file and is not counted as recorded).
rss_minute=""
recorded=0
journal_last=0
strokes_minute=0
rss_start=""
rss_peak=0
rss_end=0
cpu_start=""
cpu_end=0
t_start=""
t_end=0
printed=0
while kill -0 "$driver_pid" 2>/dev/null; do
  if kill -0 "$pid" 2>/dev/null; then
    rss=$(rss_kb || true)
    cpu=$(cpu_ticks || true)
    if [[ -n "$rss" && -n "$cpu" ]]; then
      # The start is once the driver found the overlay: the program is up and shown.
      if [[ -z "$rss_start" ]] && grep -q "overlay=" "$work/driver.log"; then
        rss_start=$rss
        cpu_start=$cpu
        t_start=$(date +%s.%N)
      fi
      if [[ -n "$rss_start" ]]; then
        size=$(journal_bytes)
        if [[ -z "$rss_minute" ]] &&
          awk -v a="$t_start" -v b="$(date +%s.%N)" 'BEGIN { exit !(b - a >= 60) }'; then
          rss_minute=$rss
          strokes_minute=$(sed -n 's/.* \([0-9]*\) strokes,.*/\1/p' "$work/driver.log" | tail -n 1)
        elif [[ -n "$rss_minute" ]] && ((size > journal_last)); then
          recorded=$((recorded + size - journal_last))
        fi
        journal_last=$size
      fi
      if ((rss > rss_peak)); then rss_peak=$rss; fi
      rss_end=$rss
      cpu_end=$cpu
      t_end=$(date +%s.%N)
    fi
  fi
  # Progress lines of the driver as they come.
  lines=$(wc -l <"$work/driver.log")
  if ((lines > printed)); then
    sed -n "$((printed + 1)),${lines}p" "$work/driver.log"
    printed=$lines
  fi
  sleep 2
done
driver_status=0
wait "$driver_pid" || driver_status=$?
driver_pid=""
sed -n "$((printed + 1)),\$p" "$work/driver.log"

crashed=0
if kill -0 "$pid" 2>/dev/null; then
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
else
  hwm=""
  program_status=0
  wait "$pid" || program_status=$?
  echo "soak: the program ended during the soak (exit status $program_status)" >&2
  crashed=1
fi
pid=""

summary=$(grep "result=" "$work/driver.log" | tail -n 1 || true)
value() {  # key of the driver's summary
  sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$summary"
}
echo "soak: summary (${minutes} min, seed $seed)"
if [[ -n "$rss_start" ]]; then
  awk -v s="$rss_start" -v e="$rss_end" -v p="$rss_peak" -v h="${hwm:-0}" \
    -v c0="$cpu_start" -v c1="$cpu_end" -v t0="$t_start" -v t1="$t_end" -v hz="$tick" 'BEGIN {
      cpu = (c1 - c0) / hz; wall = t1 - t0; share = 0
      if (wall > 0) share = 100 * cpu / wall
      printf "  RSS: start %.1f MB, end %.1f MB, peak %.1f MB (sampled; VmHWM %.1f MB)\n",
        s / 1024, e / 1024, p / 1024, h / 1024
      printf "  CPU: %.1f s over %.0f s (%.1f%% of a core)\n", cpu, wall, share }'
fi
if [[ -n "$rss_minute" ]]; then
  strokes_end=$(value strokes)
  awk -v m="$rss_minute" -v e="$rss_end" -v r="$recorded" -v s0="${strokes_minute:-0}" \
    -v s1="${strokes_end:-0}" 'BEGIN {
      grown = (e - m) * 1024; n = s1 - s0
      printf "  after the first minute: RSS %+.1f MB, journal recorded %.1f MB", grown / 1048576, r / 1048576
      if (r > 0) printf " (RSS growth %.2f times that)", grown / r
      if (n > 0) printf ", %.0f journal bytes per stroke over %d strokes", r / n, n
      printf "\n" }'
fi
if [[ -n "$summary" ]]; then
  echo "  longest input-to-screen delay: $(value delay_max_ms) ms (mean $(value delay_mean_ms) ms" \
    "over $(value probes) probes, $(value probes_unchanged) without ink)"
  echo "  mode-key presses: $(value mode_presses), lost: $(value mode_lost)"
  echo "  actions: $(value actions) (strokes $(value strokes), with a tool key" \
    "$(value keyed_strokes); undo $(value undos), redo $(value redos), erase-all" \
    "$(value erase_alls), selections $(value selections) with $(value selection_edits) edits," \
    "zoom steps $(value zooms), pans $(value pans), whiteboard $(value whiteboards)," \
    "pictures $(value pictures) of which failed $(value pictures_failed))"
  echo "  longest wait for the program to answer: $(value sync_max_ms) ms, stalls over 10 s:" \
    "$(value stalls), message boxes: $(value message_boxes)"
fi

status=0
if ((crashed)) || ((driver_status == 3)); then
  echo "soak: FAILED: the program crashed" >&2
  status=1
elif ((driver_status != 0)); then
  echo "soak: FAILED: the driver could not run (status $driver_status)" >&2
  status=1
elif [[ "$(value stalls)" != 0 ]]; then
  echo "soak: FAILED: the program stopped answering" >&2
  status=1
fi
if ((status != 0)); then
  echo "---- program output (last 50 lines)" >&2
  tail -n 50 "$work/program.log" >&2
fi
exit $status
