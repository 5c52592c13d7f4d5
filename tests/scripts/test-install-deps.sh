#!/usr/bin/env bash
# install-deps.sh while another package manager holds apt's lists lock or dpkg's lock: it
# waits and goes on once the lock is free, and fails naming the lock when it stays held.
# apt and dpkg run against a private state (APT_CONFIG, DPKG_ADMINDIR) with no sources, so
# every package counts as missing, nothing is downloaded and the install ends at apt's
# "Unable to locate package", which shows that the install step was reached.
# Usage: test-install-deps.sh INSTALL_DEPS HOLD_LOCK   (exit 77: skipped, not root)
set -uo pipefail
script=${1:?install-deps.sh}
hold_lock=${2:?ynk_hold_lock}

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: install-deps.sh calls sudo when not root"
  exit 77
fi

tmp=$(mktemp -d)
holder=""
cleanup() {
  [[ -n "$holder" ]] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/dpkg/updates" \
  "$tmp/dpkg/info" "$tmp/sources.list.d"
: >"$tmp/dpkg/status"
: >"$tmp/sources.list"
cat >"$tmp/apt.conf" <<CONF
Dir::State::Lists "$tmp/lists/";
Dir::State::status "$tmp/dpkg/status";
Dir::State::extended_states "$tmp/extended_states";
Dir::Cache "$tmp/cache/";
Dir::Etc::SourceList "$tmp/sources.list";
Dir::Etc::SourceParts "$tmp/sources.list.d/";
CONF
export APT_CONFIG="$tmp/apt.conf" DPKG_ADMINDIR="$tmp/dpkg"
# Never let a mistake here reach the system's own apt state.
[[ $(apt-config shell v Dir::State::Lists/d) == *"$tmp/lists"* ]] ||
  { echo "FAIL: apt does not read $APT_CONFIG"; exit 1; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Holds the given locks for SECONDS in the background; returns once they are held.
hold() {  # seconds file...
  coproc HOLD { exec "$hold_lock" "$@"; }
  holder=$HOLD_PID
  local line
  read -r -t 10 line <&"${HOLD[0]}"
  [[ "$line" == locked ]] || { echo "FAIL: could not take the locks $*"; exit 1; }
}

release() {
  [[ -n "$holder" ]] && kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=""
}

# Case: name, lock file, seconds it is held, seconds the script may wait, expected outcome
# ("waits": it waited and reached the install; "gives up": it failed naming the lock).
cases=(
  "lists lock during the update|lists/lock|4|60|waits"
  "dpkg lock during the install|dpkg/lock-frontend|4|60|waits"
  "lists lock held for good|lists/lock|120|2|gives up"
  "dpkg lock held for good|dpkg/lock-frontend|120|2|gives up"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file seconds budget outcome <<<"$c"
  echo "== $name"
  hold "$seconds" "$tmp/$file"
  out=$(YNK_APT_LOCK_WAIT=$budget bash "$script" --runtime-only 2>&1)
  rc=$?
  release
  while IFS= read -r l; do echo "   | $l"; done <<<"$out"
  ((rc != 0)) || fail "$name: install-deps.sh succeeded with no package to be had"
  case "$outcome" in
    waits)
      [[ "$out" == *"holds $tmp/$file; waiting for it"* ]] ||
        fail "$name: did not say that it waits for $file"
      [[ "$out" == *"Unable to locate package"* ]] ||
        fail "$name: did not go on to the install once the lock was free"
      [[ "$out" != *"still holds"* ]] || fail "$name: gave up while the lock came free"
      ;;
    "gives up")
      ((rc == 1)) || fail "$name: exit status $rc, not 1"
      [[ "$out" == *"still holds $tmp/$file after $budget s"* ]] ||
        fail "$name: no clear message naming $file"
      [[ "$out" != *"Unable to locate package"* ]] ||
        fail "$name: went on to the install while the lock was held"
      ;;
  esac
done

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all cases passed"
