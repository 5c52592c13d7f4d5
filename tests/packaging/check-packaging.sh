#!/usr/bin/env bash
# Builds the install tree and the Debian package from a finished build directory and checks
# what a user's system would get: the program, the menu entry, the icon in every size, the
# AppStream metadata, and a package whose Depends were computed from the binary.
# Usage: check-packaging.sh BUILD_DIR PROJECT_VERSION
# Writes only into a temporary directory (and the build directory's install manifest).
set -uo pipefail

build=${1:?build directory}
version=${2:?project version}
app_id=org.example.YnkoraDesktop
icon=ynkora-desktop
sizes=(16 32 48 64 128 256)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# The files a user's system needs, relative to the prefix.
expected=(
  "bin/ynkora-desktop"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$icon.svg"
)
for n in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${n}x${n}/apps/$icon.png")
done

# Checks one tree rooted at $1 (a prefix); $2 names it in messages.
check_tree() {
  local root=$1 what=$2
  local f
  for f in "${expected[@]}"; do
    [[ -f "$root/$f" ]] || fail "$what: missing $f"
  done

  local bin="$root/bin/ynkora-desktop"
  if [[ -f "$bin" ]]; then
    [[ -x "$bin" ]] || fail "$what: bin/ynkora-desktop is not executable"
    file -b "$bin" | grep -q '^ELF' || fail "$what: bin/ynkora-desktop is not an ELF program"
  fi

  local svg="$root/share/icons/hicolor/scalable/apps/$icon.svg"
  if [[ -f "$svg" ]]; then
    file -b "$svg" | grep -q 'SVG' || fail "$what: $icon.svg is not an SVG image: $(file -b "$svg")"
  fi
  local png got
  for n in "${sizes[@]}"; do
    png="$root/share/icons/hicolor/${n}x${n}/apps/$icon.png"
    [[ -f "$png" ]] || continue
    got=$(file -b "$png")
    [[ "$got" == "PNG image data, $n x $n,"* ]] ||
      fail "$what: ${n}x${n}/apps/$icon.png is not a ${n}x${n} PNG: $got"
  done

  local desktop="$root/share/applications/$app_id.desktop"
  if [[ -f "$desktop" ]]; then
    # Hints are advice; errors and warnings are faults.
    local out
    out=$(desktop-file-validate "$desktop" 2>&1)
    local rc=$?
    if ((rc != 0)) || grep -v ': hint: ' <<<"$out" | grep -q .; then
      fail "$what: desktop-file-validate: $out"
    fi
    grep -qx 'Name=Ynkora Desktop' "$desktop" || fail "$what: desktop entry Name is not 'Ynkora Desktop'"
    grep -qx "Icon=$icon" "$desktop" || fail "$what: desktop entry Icon is not $icon"
    # The menu starts the program by the Exec line: it must name the installed binary.
    local exec_cmd
    exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ "$exec_cmd" == ynkora-desktop ]] || fail "$what: desktop entry Exec runs '$exec_cmd'"
  fi

  local metainfo="$root/share/metainfo/$app_id.metainfo.xml"
  if [[ -f "$metainfo" ]]; then
    local out
    if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
      fail "$what: appstreamcli validate: $out"
    fi
    # Software centres show the newest release: it must be the version being packaged.
    local newest
    newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n1 |
      sed 's/.*version="\([^"]*\)"/\1/')
    [[ "$newest" == "$version" ]] ||
      fail "$what: newest metainfo release is '$newest', the project is $version"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
      fail "$what: metainfo does not launch $app_id.desktop"
  fi
}

# 1. The install tree.
if cmake --install "$build" --prefix "$tmp/tree/usr" >"$tmp/install.log" 2>&1; then
  check_tree "$tmp/tree/usr" "install tree"
  # validate-tree also pairs the metainfo with its desktop entry and icon.
  if ! out=$(appstreamcli validate-tree --no-net "$tmp/tree" 2>&1); then
    fail "install tree: appstreamcli validate-tree: $out"
  fi
else
  fail "cmake --install failed: $(cat "$tmp/install.log")"
fi

# 2. The Debian package.
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
  debs=("$tmp"/pkg/ynkora-desktop_*.deb)
  if ((${#debs[@]} != 1)) || [[ ! -f "${debs[0]}" ]]; then
    fail "cpack made no single ynkora-desktop_*.deb: $(ls "$tmp/pkg")"
  else
    deb=${debs[0]}
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ "$(field Package)" == ynkora-desktop ]] || fail "deb: Package is '$(field Package)'"
    [[ "$(field Version)" == "$version" ]] || fail "deb: Version is '$(field Version)'"
    [[ "$(field Section)" == graphics ]] || fail "deb: Section is '$(field Section)'"
    [[ "$(field Maintainer)" =~ ^Ynkora\ Desktop\ developers\ \<[^@\>]+@example\.org\>$ ]] ||
      fail "deb: Maintainer is '$(field Maintainer)'"
    desc=$(field Description)
    [[ $(head -n1 <<<"$desc") =~ [a-z] ]] || fail "deb: no Description summary"
    (($(wc -l <<<"$desc") >= 3)) || fail "deb: no extended Description: $desc"
    grep -q 'picom' <<<"$(field Recommends)" || fail "deb: Recommends lacks a compositor"

    # Computed by dpkg-shlibdeps: the Qt 6 and C++ libraries with the versions their symbols
    # files give, and the X11 client library (whose shlibs entry carries no version).
    depends=$(field Depends)
    has_dep() { # name, "versioned" or "any"
      awk -v RS=', *' -v lib="$1" -v how="$2" '$1 == lib && (how == "any" || $2 == "(>=") { ok = 1 }
        END { exit !ok }' <<<"$depends"
    }
    for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
      has_dep "$lib" versioned || fail "deb: Depends lacks a computed '$lib (>= ...)': $depends"
    done
    has_dep libx11-6 any || fail "deb: Depends lacks libx11-6: $depends"

    # Nothing from the build or the tests; the expected files are checked on the extracted tree.
    dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$tmp/deb-files"
    while read -r f; do
      case "$f" in
        usr/ | usr/bin/ | usr/bin/ynkora-desktop | usr/share/ | usr/share/applications/* | \
          usr/share/metainfo/* | usr/share/icons/* | usr/share/doc/ | usr/share/doc/ynkora-desktop/* | \
          usr/share/man/*) ;;
        *) fail "deb: unexpected file $f" ;;
      esac
    done <"$tmp/deb-files"

    if dpkg-deb -x "$deb" "$tmp/extracted"; then
      check_tree "$tmp/extracted/usr" "deb"
      # Debug sections stay out of the package.
      file -b "$tmp/extracted/usr/bin/ynkora-desktop" | grep -q ', stripped' ||
        fail "deb: bin/ynkora-desktop is not stripped"
    else
      fail "dpkg-deb -x failed"
    fi
  fi
else
  fail "cpack -G DEB failed: $(cat "$tmp/cpack.log")"
fi

if ((failures > 0)); then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "install tree and package OK (Depends: $depends)"
