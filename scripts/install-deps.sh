#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
# Idempotent; never asks questions. Usage: install-deps.sh [--runtime-only | --checks]
#   --runtime-only  what building and running the program needs
#   --checks        also git, clang-format, clang-tidy and shellcheck (scripts/check.sh)
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxext-dev libxfixes-dev libxi-dev libxrandr-dev libxdamage-dev zlib1g-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libxtst-dev picom
  openbox x11-utils x11-xserver-utils imagemagick dpkg-dev file desktop-file-utils
  appstream dbus-daemon xclip clang-14 libclang-rt-14-dev)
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
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
