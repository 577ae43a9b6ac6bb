#!/bin/sh
# The screenshots software centres show (the AppStream metadata names
# them), picked from a contact sheet's shots: the main menu, an ensemble
# page and a pad screen at 1200 x 720, and a won level at the stage's size.
#
# Usage: tools/artwork/store_screenshots.sh SHEET_DIR [OUT_DIR]
#   SHEET_DIR: what tools/artwork/contact_sheet.sh wrote
#   OUT_DIR:   docs/screenshots by default
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 SHEET_DIR [OUT_DIR]" >&2
    exit 2
fi
sheet=$1
out=${2:-$(dirname "$0")/../../docs/screenshots}
command -v convert >/dev/null || { echo "$0: convert not found (Debian: imagemagick)" >&2; exit 1; }
mkdir -p "$out"
# shot SOURCE NAME SIZE
shot() {
    [ -f "$sheet/$1" ] || { echo "$0: $sheet/$1 is missing: make the contact sheet first" >&2; exit 1; }
    convert "$sheet/$1" -resize "$3" -alpha off -strip -define png:compression-level=9 "$out/$2.png"
}
shot screens3/MainMenu.png main-menu 1200x720
shot screens3/EnsemblePageB.png ensemble 1200x720
shot screens3/RebanaPadsA.png pads 1200x720
shot play/Easy_won.png game 800x480
echo "screenshots in $out"
