#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --runtime-only
"$root/scripts/build.sh" --program-only
exec "$root/build/app/ynkora-desktop" "$@"
