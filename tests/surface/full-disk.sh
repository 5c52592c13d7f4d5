#!/bin/sh
# Runs a command with a 64 kB file system mounted at DIR, in a private mount namespace, so a
# write there fails as on a full disk. Usage: full-disk.sh DIR COMMAND [ARGS...]
# Exits 77 (the test is reported as skipped) where user namespaces are not allowed.
set -eu
dir=$1
shift
if ! unshare -rm true 2>/dev/null; then
  echo "no user namespaces here: skipped"
  exit 77
fi
# shellcheck disable=SC2016 # expanded by the inner shell
exec unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$0" && exec "$@"' "$dir" "$@"
