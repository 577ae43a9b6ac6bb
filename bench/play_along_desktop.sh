#!/usr/bin/env bash
# bench/play_along_desktop.sh [BUILD_DIR [OUT_DIR]]: the desktop app playing along,
# through SDL's disk capture driver, against the test driver on the same
# recording. The Rebana lesson's pattern played 20 ms late (15 ms jitter,
# room, 20 dB SNR; tabuh-listen-corpus --lesson) is written as raw 48 kHz
# mono floats, which SDL's disk driver hands the capture device from the
# moment it opens, one 10 ms buffer after each 10 ms sleep. In the real app
# under Xvfb: the lesson, paused, back to its start, then the play-along
# button and play at once (one xdotool command), so that the file's frame 0
# falls near the lesson's start; the app's share of one core over 20 s of
# the lesson with play along on and, in a second run, off; and shots of the
# window after the first pass is judged (lesson time 41 s) and after the
# second (46.4 s, before the third begins), each showing its pass's summary.
# The driver answers the same lesson fed the same file from its start: its
# summaries of both passes are printed, and again with the file's start cut
# by 0 to 120 ms in steps of 5 ("driver_gap_ms GAP ..."). How long after the
# capture's start the lesson starts moving (the xdotool events, the player's
# restart: 40 to 80 ms) is not known to the script: it is the difference
# between the desktop's first pass and the driver's, and the desktop's
# second pass is to be compared with the driver's at that gap. PLAY_ALONG_ONLY=1
# skips the run with play along off. Prints one "name value" per line; the
# shots are left in OUT_DIR (default: a new temporary folder).
set -euo pipefail
build=$(realpath "${1:-build}")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
screens=$build/assets/artwork/screens.json
tck=$(getconf CLK_TCK)
sw=1600
sh=960
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
disp=":$((700 + $$ % 200))"
Xvfb "$disp" -screen 0 "${sw}x${sh}x24" -nolisten tcp >/dev/null 2>&1 &
xserver=$!
tmpdir=$(mktemp -d)
trap 'kill $xserver 2>/dev/null || true; rm -rf "$tmpdir"' EXIT
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

wav=$tmpdir/Rebana.wav
"$build/tabuh-listen-corpus" --lesson "$build/assets/videos/Rebana.notes" "$build/assets/sounds" "$wav" 20 >/dev/null
sox "$wav" -r 48000 -c 1 -e floating-point -b 32 -t raw "$tmpdir/Rebana.raw"

# The driver: its summaries of the two slow passes at lesson time 46 s, and its shot then; then the same with the
# file's start cut by GAP ms, as if the lesson had started that much after the capture.
driver() {  # WAV [SHOT]
  printf 'frames 153\ntap videos\ntap next\ntap Rebana\nmic %s\nadvance 46000\nstate\n%bquit\n' \
    "$1" "${2:+shot $2 2\n}" | "$build/tabuh-sim" | sed -n 7p
}
driver "$wav" "$out/driver.png" | python3 -c '
import json, sys
ps = json.load(sys.stdin)["playAlong"]["passes"]
for i in (0, 1):
    p = ps[i]
    print(f"driver_pass{i + 1}_on_time", p["onTime"], "of", p["notes"])
    print(f"driver_pass{i + 1}_mean_ms", round(p["meanOffsetMs"], 1))
    print(f"driver_pass{i + 1}_spread_ms", round(p["spreadMs"], 1))'
for gap in $(seq 0 5 120); do
  sox "$wav" "$tmpdir/cut.wav" trim "$(printf '0.%03d' "$gap")"
  driver "$tmpdir/cut.wav" | python3 -c '
import json, sys
ps = json.load(sys.stdin)["playAlong"]["passes"]
print("driver_gap_ms", sys.argv[1], *("pass%d %d of %d %.1f ms %d missed" % (i + 1, p["onTime"], p["notes"], p["meanOffsetMs"], p["missed"]) for i, p in enumerate(ps[:2])))' "$gap"
done

. "$(dirname "$0")/window_probe.sh"  # centre, tap, ticks, cpu
# The play-along button's centre in the window (the stage at scale 2), from the bar's layout.
mic_x=$((2 * 607))
mic_y=$((2 * 357))

run() {
  local listen=$1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$tmpdir/Rebana.raw" SDL_DISKAUDIOFILE=/dev/null \
    "$build/tabuh" 2>/dev/null &
  app=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tabuh$' | tail -1)
  xdotool windowsize "$win" "$sw" "$sh" windowmove "$win" 0 0
  sleep 3.5
  tap MainMenu videos
  tap VideoIntro next
  tap VideoMenu Rebana 3
  xdotool key space
  sleep 0.5
  xdotool key Home
  sleep 1.5
  if [ "$listen" = 1 ]; then
    xdotool mousemove "$mic_x" "$mic_y" click 1 key space
  else
    xdotool key space
  fi
  local start
  start=$(date +%s.%N)
  sleep 1
  echo "app_lesson_cpu_pct_play_along_$listen $(cpu $app 20)"
  if [ "$listen" = 1 ]; then
    # The mouse over the picture brings the bar, and with it the summary of the pass judged last.
    local at shot
    for at in 41.0:pass1 46.4:pass2; do
      sleep "$(python3 -c "import sys, time; print(max(0.0, float(sys.argv[1]) - (time.time() - float(sys.argv[2]))))" "${at%%:*}" "$start")"
      xdotool mousemove 800 300 mousemove 805 300
      shot=$out/desktop_${at##*:}.png
      import -window root "$shot"
    done
  fi
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
run 1
[ "${PLAY_ALONG_ONLY:-0}" = 1 ] || run 0
echo "shots $out/desktop_pass1.png $out/desktop_pass2.png $out/driver.png"
