#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
# Idempotent; never asks questions. Usage: install-deps.sh [--runtime-only | --checks]
#   --runtime-only  what building and running the program needs
#   --checks        also git, clang-format, clang-tidy and shellcheck (scripts/check.sh)
# While another package manager (an update running in the background, a software centre)
# holds apt's or dpkg's lock, it waits for it, up to YNK_APT_LOCK_WAIT seconds (default 300),
# and then fails naming the lock. APT_CONFIG, as apt itself reads it, chooses apt's folders.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxext-dev libxfixes-dev libxi-dev libxrandr-dev libxrender-dev libxdamage-dev zlib1g-dev liblz4-dev
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev libxkbcommon-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libxtst-dev picom
  openbox x11-utils x11-xserver-utils imagemagick dpkg-dev file desktop-file-utils
  appstream dbus-daemon xclip clang-14 libclang-rt-14-dev trayer
  # The headless Wayland session (../shared/wayland) and Debian's desktop portal on its bus;
  # the schema of GNOME's custom keybindings and the gsettings tool, for the desktop binding.
  sway swaybg xwayland grim
  xdg-desktop-portal xdg-desktop-portal-wlr pipewire gnome-settings-daemon-common
  libglib2.0-bin)
check_pkgs=(git clang-format clang-tidy shellcheck)

pkgs=("${build_pkgs[@]}")
case "${1:-}" in
  --runtime-only) ;;
  --checks) pkgs+=("${test_pkgs[@]}" "${check_pkgs[@]}") ;;
  "") pkgs+=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 [--runtime-only | --checks]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

lock_wait=${YNK_APT_LOCK_WAIT:-300}
[[ "$lock_wait" =~ ^[0-9]+$ ]] ||
  { echo "install-deps: YNK_APT_LOCK_WAIT must be a number of seconds" >&2; exit 2; }
deadline=$((SECONDS + lock_wait))
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# Runs one apt-get command, again and again while it fails because another package manager
# holds a lock, until the deadline. apt can wait for dpkg's lock itself (DPkg::Lock::Timeout),
# silently, but not for the lists lock of an update nor for the archives lock of a download:
# its own wait is kept short, so that the user hears why nothing happens.
apt_get() {
  local rc told=0 lock
  while true; do
    rc=0
    # stderr kept, to tell a held lock from other failures; shown unless it is only the lock.
    $sudo apt-get -o DPkg::Lock::Timeout=3 "$@" 2>"$err" || rc=$?
    lock=""
    if ((rc != 0)); then
      # The lock file named in apt's error, in any language: .../lock or .../lock-frontend.
      lock=$(grep '^E: ' "$err" | grep -o '/[^ ]*/lock\(-frontend\)\?\([^[:alnum:]_-]\|$\)' |
        head -n1 | sed 's/[^[:alnum:]-]$//') || true
    fi
    if [[ -z "$lock" ]]; then
      cat "$err" >&2
      return "$rc"
    fi
    if ((SECONDS >= deadline)); then
      cat "$err" >&2
      echo "install-deps: another package manager still holds $lock after ${lock_wait} s;" \
        "let it finish (or stop it), then run this again" >&2
      exit 1
    fi
    if ((!told)); then
      grep -m1 '^E: ' "$err" >&2 || true
      echo "install-deps: another package manager holds $lock; waiting for it" \
        "(up to ${lock_wait} s)..." >&2
      told=1
    fi
    sleep $((deadline - SECONDS < 2 ? deadline - SECONDS : 2))
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
