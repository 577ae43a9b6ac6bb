#!/usr/bin/env bash
# Installs the Debian packages in a fresh Debian root as a user would
# (apt-get install ./tabuh_*.deb ./tabuh-data_*.deb, pulling their
# dependencies from the archive), then checks the installed app there:
# its version, its manual page, its fonts, and its window under Xvfb
# showing the main menu after the intro and then a lesson, screenshotted.
#   scripts/deb-root-test.sh ROOT DEB... [-o SHOT.png]
# ROOT is a fresh root made once, outside the repository, e.g.
#   debootstrap --variant=minbase bookworm /var/tmp/debian12-root
# It is copied, never changed. Needs root (chroot, mount), Xvfb, xdotool and
# imagemagick on this machine, and the Debian archive reachable from the root.
set -euo pipefail
usage() { echo "usage: $0 ROOT DEB... [-o SHOT.png]" >&2; exit 2; }
[ $# -ge 2 ] || usage
template=$1
shift
debs=()
shot=deb-root-menu.png
while [ $# -gt 0 ]; do
  case "$1" in
    -o) [ $# -ge 2 ] || usage; shot=$2; shift ;;
    *.deb) debs+=("$(realpath "$1")") ;;
    *) usage ;;
  esac
  shift
done
[ ${#debs[@]} -gt 0 ] || usage
[ -x "$template/usr/bin/apt-get" ] || { echo "$0: $template is no Debian root" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (chroot and mount)" >&2; exit 1; }
for tool in Xvfb xdotool import identify; do
  command -v $tool >/dev/null || { echo "$0: $tool not found (Debian: xvfb, xdotool, imagemagick)" >&2; exit 1; }
done

root=$(mktemp -d /var/tmp/tabuh-root.XXXXXX)
disp=":$((600 + $$ % 100))"
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for m in tmp/.X11-unix dev proc; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
echo "== a copy of $template in $root"
cp -a "$template/." "$root/"
mkdir -p "$root/tmp/debs" "$root/tmp/.X11-unix"
cp "${debs[@]}" "$root/tmp/debs/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(cd "$root/tmp/debs" && ls | tr '\n' ' ')"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(cd "$root/tmp/debs" && printf './tmp/debs/%s ' *.deb) \
  >"$root/tmp/apt.log" 2>&1 || { tail -30 "$root/tmp/apt.log"; exit 1; }
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' tabuh tabuh-data

echo "== the installed app"
in_root tabuh --version
in_root test -f /usr/share/man/man1/tabuh.1.gz
in_root test -f /usr/share/tabuh/fonts/DejaVuSans.ttf  # through the link, into fonts-dejavu-core
in_root test -f /usr/share/tabuh/fonts/DejaVuSans-Bold.ttf
status=0
in_root tabuh >/dev/null 2>"$root/tmp/nodisplay.log" || status=$?
[ $status -eq 1 ] && grep -q 'no display' "$root/tmp/nodisplay.log" ||
  { echo "FAIL: with no display the installed app exited $status: $(cat "$root/tmp/nodisplay.log")"; exit 1; }
echo "ok: no display: $(cat "$root/tmp/nodisplay.log")"

echo "== its window under Xvfb (the root's app, this machine's X server)"
Xvfb "$disp" -screen 0 1600x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$disp" SDL_AUDIODRIVER=dummy tabuh 2>"$root/tmp/app.log" &
app=$!
timeout 20 xdotool search --sync --name '^Tabuh$' >/dev/null || { echo "FAIL: no window"; cat "$root/tmp/app.log"; exit 1; }
sleep 5  # the intro lasts 2.55 s
kill -0 "$app" || { echo "FAIL: the app ended"; cat "$root/tmp/app.log"; exit 1; }
import -window root "$shot"
spread=$(identify -format '%[fx:standard_deviation]' "$shot")
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.05 else 1)" "$spread" ||
  { echo "FAIL: the screenshot is almost one colour ($spread)"; exit 1; }
echo "ok: the installed app's main menu, screenshot in $shot"

# A lesson: the video module and libmpv from the packages' dependencies.
# Buttons are clicked at their centres in the 1600 x 960 window (the stage at scale 2).
centre() {
  python3 -c "import json,sys; b=json.load(open(sys.argv[1]))['screens'][sys.argv[2]]['buttons'][sys.argv[3]]; \
print(int((b['x']+b['w']/2)*2), int((b['y']+b['h']/2)*2))" "$root/usr/share/tabuh/artwork/screens.json" "$1" "$2"
}
read -r x y < <(centre MainMenu videos)
xdotool mousemove "$x" "$y" click 1
sleep 1
read -r x y < <(centre VideoIntro next)
xdotool mousemove "$x" "$y" click 1
sleep 1
read -r x y < <(centre VideoMenu Tam)
xdotool mousemove "$x" "$y" click 1
sleep 4
kill -0 "$app" || { echo "FAIL: the app ended in the lesson"; cat "$root/tmp/app.log"; exit 1; }
lesson=${shot%.png}-lesson.png
import -window root "$lesson"
echo "ok: a lesson playing, screenshot in $lesson; the app's output:"
cat "$root/tmp/app.log"
