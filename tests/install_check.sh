#!/usr/bin/env bash
# What cmake --install puts on a desktop, checked as a distribution would:
# the desktop entry and the AppStream metadata pass their validators (the
# metadata without a single hint), the manual page formats without a
# warning, the icons are in the hicolor theme at their sizes, the licence
# and changelog are there, the fonts link to the system's existing files,
# the screenshots the metadata names exist at the sizes it gives, and the
# installed program, from its relocated copy, knows its version.
# Exits 77 (skipped) where desktop-file-validate or appstreamcli is missing.
set -uo pipefail
build=${1:?usage: install_check.sh BUILD_DIR VERSION}
version=${2:?usage: install_check.sh BUILD_DIR VERSION}
src=$(cd "$(dirname "$0")/.." && pwd)
command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null || exit 77
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1 || { cat "$root/install.log"; exit 1; }
usr=$root/usr
share=$usr/share

# png_size FILE: prints "W H" from the PNG's header.
png_size() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$1"; }

for f in bin/tabuh share/applications/tabuh.desktop share/metainfo/org.tabuh.tabuh.metainfo.xml \
  share/man/man1/tabuh.1.gz share/doc/tabuh/copyright share/doc/tabuh/changelog.gz \
  share/icons/hicolor/scalable/apps/tabuh.svg share/tabuh/icons/tabuh-128.png share/tabuh/artwork/screens.json; do
  [ -f "$usr/$f" ] || bad "$f is not installed"
done
[ -n "$(find "$usr/lib" -path '*/tabuh/libtabuh-video.so')" ] || bad "the video module is not installed"

out=$(desktop-file-validate "$share/applications/tabuh.desktop" 2>&1) || bad "desktop-file-validate: $out"
[ -z "$out" ] || bad "desktop-file-validate says: $out"
out=$(appstreamcli validate --no-net --pedantic "$share/metainfo/org.tabuh.tabuh.metainfo.xml" 2>&1) ||
  bad "appstreamcli validate: $out"
grep -qE '^[EWIP]: ' <<<"$out" && bad "appstreamcli has hints: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man1/tabuh.1.gz" 2>&1 >/dev/null)
status=$?
[ -z "$out" ] && [ $status -eq 0 ] || bad "the manual page: $out"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$share/man/man1/tabuh.1.gz" 2>/dev/null | col -b)
for word in --help --version Escape "back button" "Tabuh $version"; do
  grep -qF -- "$word" <<<"$page" || bad "the manual page does not say '$word'"
done

# The desktop entry names the window's class, the icon, and a program that is installed.
entry=$share/applications/tabuh.desktop
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = tabuh ] || bad "StartupWMClass is not the window's class, tabuh"
[ "$(sed -n 's/^Icon=//p' "$entry")" = tabuh ] || bad "Icon is not tabuh"
[ -x "$usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")" ] || bad "Exec names no installed program"
grep -qx 'Categories=Education;Music;' "$entry" || bad "Categories are not Education;Music;"

# The icons: every size, each as large as its folder says.
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$share/icons/hicolor/${size}x${size}/apps/tabuh.png
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "$size $size" ] || bad "$icon is $(png_size "$icon"), not ${size}x${size}"
  else
    bad "no ${size}x${size} icon"
  fi
done
[ "$(png_size "$share/tabuh/icons/tabuh-128.png")" = "128 128" ] || bad "the window's icon is not 128 px"
grep -q '<svg' "$share/icons/hicolor/scalable/apps/tabuh.svg" || bad "the scalable icon is no SVG"
rsvg-convert -w 64 -h 64 -o "$root/svg.png" "$share/icons/hicolor/scalable/apps/tabuh.svg" || bad "the scalable icon does not render"

# The fonts: links to the system's files, which exist.
for font in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  link=$share/tabuh/fonts/$font
  if [ -L "$link" ]; then
    # Where the link points once installed (a relative link counts from /usr/share/tabuh/fonts).
    target=$(python3 -c "import os,sys; print(os.path.normpath(os.path.join(sys.argv[1], sys.argv[2])))" \
      /usr/share/tabuh/fonts "$(readlink "$link")")
    [ -f "$target" ] || bad "$font links to $(readlink "$link"), which is missing"
  else
    bad "$font is not a link to the system's font"
  fi
done

# The metadata: its release is this version; its screenshots are ours, at the sizes it gives.
meta=$share/metainfo/org.tabuh.tabuh.metainfo.xml
grep -q "<release version=\"$version\"" "$meta" || bad "the metadata's newest release is not $version"
n=0
while read -r w h name; do
  n=$((n + 1))
  file=$src/docs/screenshots/$name
  if [ -f "$file" ]; then
    [ "$(png_size "$file")" = "$w $h" ] || bad "$name is $(png_size "$file"), the metadata says $w x $h"
  else
    bad "the metadata names screenshot $name, which docs/screenshots lacks"
  fi
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/screenshots/\([^<]*\)</image>.*|\1 \2 \3|p' "$meta")
[ $n -ge 1 ] || bad "the metadata names no screenshot"

# The changelog is Debian's format, this version on top.
zcat "$share/doc/tabuh/changelog.gz" | head -1 | grep -qx "tabuh ($version) unstable; urgency=medium" ||
  bad "the changelog's first line is $(zcat "$share/doc/tabuh/changelog.gz" | head -1)"

if command -v dpkg-parsechangelog >/dev/null; then
  zcat "$share/doc/tabuh/changelog.gz" >"$root/changelog"
  [ "$(dpkg-parsechangelog -l "$root/changelog" -S Version 2>&1)" = "$version" ] ||
    bad "dpkg-parsechangelog reads: $(dpkg-parsechangelog -l "$root/changelog" 2>&1)"
fi

# The relocated copy runs from where it lies.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/tabuh" --version)" = "tabuh $version" ] || bad "the installed tabuh's --version"

[ $fail -eq 0 ] && echo "ok: the installed desktop entry, metadata, manual page, icons, fonts and screenshots"
exit $fail
