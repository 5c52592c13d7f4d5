#!/usr/bin/env bash
# Runs a command inside a headless Wayland session (sway with XWayland, from the harness) with
# Debian's desktop portal on the session bus: the xdg-desktop-portal frontend, its wlr
# backend for the Screenshot interface and the test backend (portal_test_backend) for the
# Access and GlobalShortcuts interfaces.
#   wayland-run.sh HARNESS_DIR BACKEND_EXE [--deny] -- COMMAND...
# Exits 77 (a skipped test) with a message when the harness or a package is missing.
# In the command's environment: YNK_PORTAL_LOG (the test backend's log), YNK_WAYLAND_HARNESS.
set -euo pipefail

skip() {
  echo "SKIP: $*"
  exit 77
}

if [[ ${1:-} != --inside ]]; then
  # YNK_WAYLAND_HARNESS, when set, names the harness instead (a checkout elsewhere).
  harness=${YNK_WAYLAND_HARNESS:-${1:?harness folder}}
  backend=${2:?test backend}
  shift 2
  [[ -x $harness/wl-session.sh ]] || skip "no Wayland session harness at $harness"
  "$harness/wl-session.sh" check >/dev/null 2>&1 || skip "$("$harness/wl-session.sh" check 2>&1 | head -n 2)"
  for tool in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr pipewire gdbus; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
  done
  harness=$(cd "$harness" && pwd)
  exec "$harness/wl-session.sh" run --size 1280x720 -- "$0" --inside "$harness" "$backend" "$@"
fi

harness=$2
backend=$3
shift 3
# xdg-desktop-portal-wlr writes every screenshot to /tmp/out.png: sessions that run at once
# (the tests of another build on the machine) would read each other's pictures, or one half
# written. In a mount namespace of its own (where root may make one) the session has its own
# file there.
if [[ -z ${YNK_SHOT_PRIVATE:-} ]] && { [[ -e /tmp/out.png ]] || : 2>/dev/null >>/tmp/out.png; } &&
  unshare --mount true 2>/dev/null; then
  YNK_SHOT_PRIVATE=1 exec unshare --mount "$0" --inside "$harness" "$backend" "$@"
fi
answer=grant
if [[ ${1:-} == --deny ]]; then
  answer=deny
  shift
fi
[[ ${1:-} == -- ]] && shift

state=$(mktemp -d)
pids=()
if [[ -n ${YNK_SHOT_PRIVATE:-} ]]; then
  : >"$state/out.png"
  mount --bind "$state/out.png" /tmp/out.png ||
    echo "wayland-run.sh: the screenshots go to the shared /tmp/out.png" >&2
fi
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$state"
}
trap cleanup EXIT

# Only the wlr backend of this machine and the test backend: other installed backends
# (gtk, gnome, kde) would answer for this desktop too.
mkdir "$state/portals"
cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$state/portals/"
cat >"$state/portals/ynktest.portal" <<PORTAL
[portal]
DBusName=org.freedesktop.impl.portal.desktop.ynktest
Interfaces=org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.GlobalShortcuts;
UseIn=${XDG_CURRENT_DESKTOP:-sway};
PORTAL

# The wlr backend needs PipeWire for its screen casts, or it starts no interface at all.
pipewire >"$state/pipewire.log" 2>&1 &
pids+=($!)
# The backend gives up at once when PipeWire's socket is not there yet.
for _ in $(seq 200); do
  [[ -S ${XDG_RUNTIME_DIR:?}/pipewire-0 ]] && break
  sleep 0.05
done
export YNK_PORTAL_LOG=$state/backend.log
"$backend" org.freedesktop.impl.portal.desktop.ynktest "$answer" >"$YNK_PORTAL_LOG" 2>&1 &
pids+=($!)
/usr/libexec/xdg-desktop-portal-wlr >"$state/wlr.log" 2>&1 &
pids+=($!)

has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
waitname() {
  for _ in $(seq 200); do
    has_owner "$1" && return 0
    sleep 0.05
  done
  echo "wayland-run.sh: $1 did not appear on the session bus" >&2
  cat "$state"/*.log >&2
  return 1
}
waitname org.freedesktop.impl.portal.desktop.ynktest
waitname org.freedesktop.impl.portal.desktop.wlr
XDG_DESKTOP_PORTAL_DIR=$state/portals /usr/libexec/xdg-desktop-portal -r >"$state/frontend.log" 2>&1 &
pids+=($!)
waitname org.freedesktop.portal.Desktop

export YNK_WAYLAND_HARNESS=$harness
status=0
"$@" || status=$?
if ((status != 0 && status != 77)); then
  for f in "$state"/*.log; do
    echo "---- $f"
    tail -n 30 "$f"
  done
fi
exit "$status"
