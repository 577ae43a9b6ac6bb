#!/usr/bin/env bash
# The lesson player measured as it runs, beside mpv itself: the real app in
# a 1600 x 960 window under Xvfb (SDL's dummy audio, no sound device for
# mpv either) plays the Tam lesson; its CPU is sampled while the lesson
# plays, is paused and has ended, windowed (the player's picture 1120 x 630
# pixels) and full screen (1600 x 900), and each sample is paired, in the
# same run, with mpv playing the same file in a window of the same size on
# the same display. Then the tap to the moving picture (first lesson of a
# process and a repeated one, with and without the section entered first)
# and the peak memory. Usage: bench/lessons.sh [BUILD_DIR] [REPEATS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
repeats=${2:-3}
secs=${3:-8}
video="$build/assets/videos/Tam.mp4"
disp=":$((300 + $$ % 500))"
tmp=$(mktemp -d)
Xvfb "$disp" -screen 0 1600x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
unset SDL_VIDEODRIVER
export DISPLAY=$disp SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
# Percent of one core a process used over the next $secs seconds.
cpu() {
  local a b
  a=$(ticks "$1"); sleep "$secs"; b=$(ticks "$1")
  echo "scale=1; ($b - $a) * 100 / $(getconf CLK_TCK) / $secs" | bc
}
centre() {
  python3 -c "import json; b=json.load(open('$build/assets/artwork/screens.json'))['screens']['$1']['buttons']['$2']; print(int((b['x']+b['w']/2)*2), int((b['y']+b['h']/2)*2))"
}
tap() { read -r x y < <(centre "$1" "$2"); xdotool mousemove "$x" "$y" click 1; sleep 0.7; }
key() { xdotool windowfocus "$win" key "$1"; sleep 0.3; }
# mpv itself on the same file: a window of WxH, playing, paused or at its end.
mpv_cpu() {
  local size=$1 how=$2 extra=()
  case $how in
    paused) extra=(--pause) ;;
    ended) extra=(--start=-0.5 --keep-open=yes) ;;
    playing) extra=(--loop-file=inf) ;;
  esac
  mpv --no-config --really-quiet --ao=null --hwdec=no --osc=no --border=no --geometry="$size+0+0" \
    --autofit="$size" "${extra[@]}" "$video" >/dev/null 2>&1 &
  local m=$!
  sleep 1.5
  cpu $m
  kill $m; wait $m 2>/dev/null || true
}

/usr/bin/time -f "%M" -o "$tmp/peak_kb" "$build/tabuh" 2>/dev/null &
timed=$!
sleep 0.5
app=$(pgrep -n -f "^$build/tabuh\$")
win=$(timeout 10 xdotool search --sync --name '^Tabuh$' | head -1)
sleep 3.5  # the intro
menu_kb=$(awk '/VmRSS/{print $2}' "/proc/$app/status")
menu_mpv=$(grep -c 'libmpv' "/proc/$app/maps" || true)
tap MainMenu videos
tap VideoIntro next
tap VideoMenu Tam
sleep 1.5

printf '%-34s %8s %8s\n' "lesson (Tam)" "ours %" "mpv %"
first=1
for r in $(seq "$repeats"); do
  for mode in window full; do
    size=1120x630
    [ $mode = full ] && { size=1600x900; key f; }
    [ $first = 1 ] || key space  # from the end: Play starts it again
    first=0
    ours=$(cpu "$app"); theirs=$(mpv_cpu $size playing)
    printf '%-34s %8s %8s\n' "run $r $mode playing" "$ours" "$theirs"
    key space
    ours=$(cpu "$app"); theirs=$(mpv_cpu $size paused)
    printf '%-34s %8s %8s\n' "run $r $mode paused" "$ours" "$theirs"
    key End; sleep 1
    ours=$(cpu "$app"); theirs=$(mpv_cpu $size ended)
    printf '%-34s %8s %8s\n' "run $r $mode ended" "$ours" "$theirs"
    [ $mode = full ] && key f
  done
done
lesson_kb=$(awk '/VmHWM/{print $2}' "/proc/$app/status")
kill -TERM "$app" 2>/dev/null || true  # a background job of a script ignores SIGINT
wait "$timed" || true

echo
echo "tap to moving picture (ms), each run a fresh process:"
for r in $(seq "$repeats"); do
  echo "  run $r, section entered 1 s before the tap: $("$build/tabuh-bench-lessons" "$build/libtabuh-video.so" "$build/assets/videos" warm 1000 2>/dev/null)"
  echo "  run $r, nothing loaded before the tap:      $("$build/tabuh-bench-lessons" "$build/libtabuh-video.so" "$build/assets/videos" cold 2>/dev/null)"
done
echo
echo "memory: on the main menu ${menu_kb} kB resident, libmpv mappings there: ${menu_mpv};" \
  "peak while the lesson played ${lesson_kb} kB (time -f %M: $(tail -1 "$tmp/peak_kb" 2>/dev/null || echo n/a) kB)"
