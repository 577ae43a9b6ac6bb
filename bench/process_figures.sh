#!/usr/bin/env bash
# The whole-process figures of the real app in a real window, run by
# bench/run_all.sh inside Xvfb (1600 x 960, SDL's dummy audio): each
# scenario starts its own copy of the app and measures that process alone
# (its pid as started, never one found by name: the machine may run other
# copies). Prints one "name value" line per figure.
# usage: bench/process_figures.sh BUILD_DIR OUT_FILE
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
: >"$out"
probe=${TABUH_PROBE:-$build/bench/libtabuh-first-frame-probe.so}
screens="$build/assets/artwork/screens.json"
tck=$(getconf CLK_TCK)
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

put() { echo "$1 $2" >>"$out"; }
# Where a button's centre lies in the 1600 x 960 window (the stage at scale 2).
centre() {
  python3 -c "import json; b=json.load(open('$screens'))['screens']['$1']['buttons']['$2']; print(int((b['x']+b['w']/2)*2), int((b['y']+b['h']/2)*2))"
}
tap() {
  local x y
  read -r x y < <(centre "$1" "$2")
  xdotool mousemove "$x" "$y" click 1
  sleep "${3:-0.6}"
}
ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
# Percent of one core that process $1 used over the next $2 seconds (all its threads).
cpu() {
  local t0 t1
  t0=$(ticks "$1")
  sleep "$2"
  t1=$(ticks "$1")
  echo "scale=1; ($t1 - $t0) * 100 / $tck / $2" | bc
}
peak_mb() { awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
# Presents per second in the stretch [from, to) of seconds since the app's start, from its present log.
fps() { awk -v a="$(($2 * 1000))" -v b="$(($3 * 1000))" '$1 >= a && $1 < b {n++} END {printf "%.1f", n * 1000 / (b - a)}' "$1"; }
start() {
  LD_PRELOAD="$probe" TABUH_PRESENT_LOG="$1" "$build/tabuh" 2>/dev/null &
  app=$!
}
stop() {
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

# 1. Start to the first intro frame presented, five starts.
first=()
for _ in 1 2 3 4 5; do
  first+=("$( (LD_PRELOAD="$probe" timeout 3 "$build/tabuh" 2>&1 || true) | sed -n 's/first frame presented \([0-9.]*\) ms.*/\1/p')")
  sleep 0.3
done
put first_frame_ms "$(printf '%s\n' "${first[@]}" | sort -n | sed -n 3p)"
put first_frame_all "$(printf '%s\n' "${first[@]}" | sort -n | paste -sd/)"

# 2. The intro, then the main menu left alone.
start /dev/null
sleep 5
put idle_cpu_pct "$(cpu $app 10)"
put idle_peak_mb "$(peak_mb $app)"
stop

# 3. A Hard level with no one playing: notes fall for a while, then it is lost and nothing moves.
start /dev/null
sleep 3.5
tap MainMenu game
tap GameMenu Hard
tap HardMenu Tam 1
put level_cpu_pct "$(cpu $app 8)"
sleep 14
put lost_level_cpu_pct "$(cpu $app 6)"
put level_peak_mb "$(peak_mb $app)"
stop

# 4. A lesson: playing with its bar shown, playing, then paused.
log=$(mktemp)
start "$log"
sleep 3.5
tap MainMenu videos
tap VideoIntro next
t_in=$(awk 'END {print int($1 / 1000) + 1}' "$log")
tap VideoMenu Rebana 4
# Seconds 2 to 4 of the lesson: playing (past its start), the bar still shown.
put lesson_bar_fps "$(fps "$log" $((t_in + 2)) $((t_in + 4)))"
put lesson_cpu_pct "$(cpu $app 8)"
xdotool key space
sleep 1
put lesson_paused_cpu_pct "$(cpu $app 6)"
put lesson_peak_mb "$(peak_mb $app)"
stop
rm -f "$log"

# 5. The peer: mpv playing the same file at the lesson picture's size in this window.
if command -v mpv >/dev/null; then
  mpv --no-config --really-quiet --ao=null --vo=x11 --geometry=1120x630 --no-osc --loop-file=inf \
    "$build/assets/videos/Rebana.mp4" >/dev/null 2>&1 &
  peer=$!
  sleep 3
  put mpv_cpu_pct "$(cpu $peer 8)"
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
fi
