#!/usr/bin/env bash
# bench/play_along_desktop.sh [BUILD_DIR [OUT_DIR]]: the desktop app playing along,
# through SDL's disk capture driver, against the test driver on the same
# recording. The Rebana lesson's pattern played 20 ms late (15 ms jitter,
# room, 20 dB SNR; tabuh-listen-corpus --lesson) is written as raw 48 kHz
# mono floats, which SDL's disk driver hands the capture device at the
# pace of real time from the moment it opens. In the real app under Xvfb:
# the lesson, paused, back to its start, then the play-along button and
# play at once (one xdotool command), so that the file's frame 0 falls
# near the lesson's start; the app's share of one core over 20 s of the
# lesson with play along on and, in a second run, off; and a shot of the
# window in the gap after the second pass. The driver answers the same
# lesson fed the same file from its start: its summary of the second pass
# and its shot at the same lesson time are printed and written beside.
# The gap between the capture's start and the lesson's (the xdotool
# events, the player's restart) is not measured: it shows as the
# difference between the two summaries. SDL's disk driver paces the
# capture by sleeping a whole number of ms per buffer, so it does not run
# in real time (1.26 x with the microphone's 128-frame buffers here): the
# recording drifts against the lesson, and the desktop's summary is not
# the driver's (see bench/README.md). PLAY_ALONG_ONLY=1 skips the run with
# play along off. Prints one "name value" per line; the shots are left in
# OUT_DIR (default: a new temporary folder).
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

# The driver: its summary of the second pass at lesson time 46 s, and its shot then.
printf 'frames 153\ntap videos\ntap next\ntap Rebana\nmic %s\nadvance 46000\nstate\nshot %s 2\nquit\n' \
  "$wav" "$out/driver.png" | "$build/tabuh-sim" | sed -n 7p | python3 -c '
import json, sys
p = json.load(sys.stdin)["playAlong"]["passes"][1]
print("driver_pass2_on_time", p["onTime"], "of", p["notes"])
print("driver_pass2_mean_ms", round(p["meanOffsetMs"], 1))
print("driver_pass2_spread_ms", round(p["spreadMs"], 1))'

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
  sleep 1
  echo "app_lesson_cpu_pct_play_along_$listen $(cpu $app 20)"
  if [ "$listen" = 1 ]; then
    sleep 24  # to lesson time 46 s: the second pass judged, the third not begun
    xdotool mousemove 800 300  # the mouse over the picture brings the bar and the summary stays
    sleep 0.3
    import -window root "$out/desktop.png"
  fi
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
run 1
[ "${PLAY_ALONG_ONLY:-0}" = 1 ] || run 0
echo "shots $out/desktop.png $out/driver.png"
