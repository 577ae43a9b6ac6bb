#!/usr/bin/env bash
# The whole-process figures of the real app in a real window, run by
# bench/run_all.sh: an X server of its own (Xvfb, the screen SIZE, 1600x960
# unless TABUH_SCREEN says otherwise; the app's window made that size), SDL's
# dummy audio. Each scenario starts its own copy of the app and measures
# that process alone (its pid as started, never one found by name: the
# machine may run other copies), and the X server this script started
# beside it (*_x_cpu_pct: what drawing into the window costs the server).
# Prints one "name value" line per figure.
# usage: bench/process_figures.sh BUILD_DIR OUT_FILE [TRACK_FILE]
#   TRACK_FILE: the pointer's track that wins the Hard level (won_hard_level.py
#   writes it); made here when not given.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
track=${3:-}
: >"$out"
probe=${TABUH_PROBE:-$build/bench/libtabuh-first-frame-probe.so}
screens="$build/assets/artwork/screens.json"
size=${TABUH_SCREEN:-1600x960}
sw=${size%x*}
sh=${size#*x}
tck=$(getconf CLK_TCK)
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
disp=":$((600 + $$ % 300))"
Xvfb "$disp" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xserver=$!
tmpdir=$(mktemp -d)
trap 'kill $xserver 2>/dev/null || true; rm -rf "$tmpdir"' EXIT
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if [ -z "$track" ]; then
  track=$tmpdir/track.txt
  SDL_VIDEODRIVER=dummy python3 "$(dirname "$0")/won_hard_level.py" "$build/tabuh-sim" "$tmpdir/won.txt" "$track" \
    >"$tmpdir/won_level_ms"
fi

put() { echo "$1 $2" >>"$out"; }
. "$(dirname "$0")/window_probe.sh"  # centre, tap, ticks, cpu
# The same for the app and the X server side by side: "APP X" (percent of one core each).
cpu_both() {
  local a0 a1 x0 x1
  a0=$(ticks "$1")
  x0=$(ticks "$xserver")
  sleep "$2"
  a1=$(ticks "$1")
  x1=$(ticks "$xserver")
  echo "$(echo "scale=1; ($a1 - $a0) * 100 / $tck / $2" | bc) $(echo "scale=1; ($x1 - $x0) * 100 / $tck / $2" | bc)"
}
# Waits for the app's window and makes it the screen's size.
fit_window() {
  local win
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tabuh$' | tail -1)
  xdotool windowsize "$win" "$sw" "$sh" windowmove "$win" 0 0
}
peak_mb() { awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
# Presents per second in the stretch [from, to) of seconds since the app's start, from its present log.
fps() { awk -v a="$(($2 * 1000))" -v b="$(($3 * 1000))" '$1 >= a && $1 < b {n++} END {printf "%.1f", n * 1000 / (b - a)}' "$1"; }
start() {
  LD_PRELOAD="$probe" TABUH_PRESENT_LOG="$1" "$build/tabuh" 2>/dev/null &
  app=$!
  fit_window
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

# 3. A Hard level actually played: the pointer track that wins it in the
# driver, replayed into the window by the clock from the tap that enters
# it (one xdotool reading a script of moves and sleeps); then the won
# level's still end picture.
start /dev/null
sleep 3.5
tap MainMenu game
tap GameMenu Hard
python3 - "$track" "$scale" "$ox" "$oy" >"$tmpdir/replay.xdo" <<'EOP'
import sys
track, scale, ox, oy = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
at = 0.0
for line in open(track):
    ms, x = map(float, line.split())
    if ms > at:
        print(f"sleep {(ms - at) / 1000:.3f}")
        at = ms
    print(f"mousemove {int(ox + x * scale)} {int(oy + 400 * scale)}")
EOP
tap HardMenu Tam 0
xdotool - <"$tmpdir/replay.xdo" &
replay=$!
sleep 2
read -r a x < <(cpu_both $app 20)
put level_cpu_pct "$a"
put level_x_cpu_pct "$x"
wait $replay || true
sleep 8
read -r a x < <(cpu_both $app 6)
put end_picture_cpu_pct "$a"
put end_picture_x_cpu_pct "$x"
put level_peak_mb "$(peak_mb $app)"
stop

# 3b. A pad screen, its pad tapped five times a second for 20 s.
start /dev/null
sleep 3.5
tap MainMenu ensembles
tap EnsembleIntro next
tap EnsembleMenu "page A"
tap EnsemblePageA Rebana 1
read -r px py < <(centre RebanaPadsA Rebana_dung)
for _ in $(seq 100); do echo "click 1"; echo "sleep 0.2"; done >"$tmpdir/taps.xdo"
xdotool mousemove "$px" "$py"
sleep 0.5
xdotool - <"$tmpdir/taps.xdo" &
taps=$!
read -r a x < <(cpu_both $app 20)
wait $taps || true
put pad_taps_cpu_pct "$a"
put pad_taps_x_cpu_pct "$x"
put pad_tap_cpu_ms "$(echo "scale=2; ($a + $x) * 20 * 10 / 100" | bc)"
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
