#!/bin/sh
# Contact sheets of the artwork for review: every one of the 74 screens as
# the app draws it (reached by taps from a fresh start of tabuh-sim), a
# strip of intro frames and a sample at three times the stage's size.
#
# Usage: tools/artwork/contact_sheet.sh BUILD_DIR OUT_DIR
# Writes into OUT_DIR:
#   contact.png         all screens at scale 1, 16:9, by section
#   pages/page_NN.png   the same, twelve screens a sheet, for a closer look
#   contact_scale3.png  a sample of screens at scale 3
#   intro_strip.png     intro frames 1 to 152 and the main menu after frame 153
#   phone.png, tablet.png  every screen letterboxed at 2400x1080 and 1024x768
#   play.png            a level of each tier just after a catch and a miss, and
#                       each end of a level: won, lost, the song over
#   pressed.png         buttons held down and under the mouse, a struck pad
#   screens/, screens3/, intro/, phone/, tablet/, play/, pressed/  the single
#                       shots; paths.txt: the taps to each
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
build=$1
out=$2
here=$(dirname "$0")
for tool in montage convert mogrify python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool not found (Debian: imagemagick, python3)" >&2; exit 1; }
done

rm -rf "$out/screens" "$out/screens3" "$out/intro" "$out/pages" "$out/phone" "$out/tablet" "$out/play" "$out/pressed"
mkdir -p "$out/pages"
python3 "$here/contact_sheet.py" "$build" "$out"

sheet() {  # sheet OUTPUT COLUMNS FILES...
    dest=$1
    cols=$2
    shift 2
    montage -label '%t' -font DejaVu-Sans -pointsize 18 -background '#2B2F3A' -fill '#FBF1DC' \
        -tile "${cols}x" -geometry +8+8 "$@" "$dest"
}

files=""
while read -r screen; do
    files="$files $out/screens/$screen.png"
done <"$out/order.txt"

# shellcheck disable=SC2086
sheet "$out/contact_raw.png" 10 $files
# Pad the sheet out to 16:9 around its centre.
w=$(identify -format %w "$out/contact_raw.png")
h=$(identify -format %h "$out/contact_raw.png")
if [ $((w * 9)) -gt $((h * 16)) ]; then h=$((w * 9 / 16)); else w=$((h * 16 / 9)); fi
convert "$out/contact_raw.png" -background '#2B2F3A' -gravity center -extent "${w}x${h}" "$out/contact.png"
rm "$out/contact_raw.png"

n=0
page=1
batch=""
for f in $files; do
    batch="$batch $f"
    n=$((n + 1))
    if [ $n -eq 12 ]; then
        # shellcheck disable=SC2086
        sheet "$out/pages/page_$(printf %02d $page).png" 4 $batch
        page=$((page + 1)); n=0; batch=""
    fi
done
# shellcheck disable=SC2086
[ -n "$batch" ] && sheet "$out/pages/page_$(printf %02d $page).png" 4 $batch

sheet "$out/contact_scale3.png" 3 "$out"/screens3/*.png
sheet "$out/intro_strip.png" 4 "$out"/intro/*.png
extra=""
for shape in phone tablet; do
    [ -n "$(ls "$out/$shape" 2>/dev/null)" ] || continue
    shots=""
    while read -r screen; do
        shots="$shots $out/$shape/$screen.png"
    done <"$out/order.txt"
    # Each shot at a quarter of its size, so that the sheet stays reviewable.
    mkdir -p "$out/$shape-small"
    # shellcheck disable=SC2086
    mogrify -path "$out/$shape-small" -resize 40% $shots
    small=""
    while read -r screen; do
        small="$small $out/$shape-small/$screen.png"
    done <"$out/order.txt"
    # shellcheck disable=SC2086
    sheet "$out/$shape.png" 8 $small
    rm -rf "$out/$shape-small"
    extra="$extra $shape.png"
done
for set in play pressed; do
    [ -n "$(ls "$out/$set" 2>/dev/null)" ] || continue
    sheet "$out/$set.png" 4 "$out/$set"/*.png
    extra="$extra $set.png"
done
echo "contact sheets in $out: contact.png, pages/, contact_scale3.png, intro_strip.png$extra"
