#!/usr/bin/env bash
# Soak: the real app in a real window under Xvfb (SDL's dummy audio driver),
# driven by random synthetic input (taps, drags, Back key) for a while.
# Fails on a crash; reports restarts (the random taps may find the quit
# button), resident memory over time, and audio callback overruns.
# Usage: tools/soak/soak.sh BUILD_DIR [MINUTES] [RSS_LIMIT_MB]
set -euo pipefail
build=$(cd "${1:?usage: soak.sh BUILD_DIR [MINUTES] [RSS_LIMIT_MB]}" && pwd)
minutes=${2:-10}
limit_mb=${3:-300}
out=$(mktemp -d)
disp=:$((90 + RANDOM % 9))
Xvfb "$disp" -screen 0 1600x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; [ -n "${app:-}" ] && kill $app 2>/dev/null || true' EXIT
export DISPLAY=$disp SDL_AUDIODRIVER=dummy
sleep 1

start_app() {
  "$build/tabuh" 2>>"$out/stderr.log" &
  app=$!
  started=$(date +%s)
  sleep 3.5   # the intro
}

restarts=0
crashes=0
max_rss=0
samples="$out/rss.txt"
start_app
end=$(( $(date +%s) + minutes * 60 ))
next_sample=0
while [ "$(date +%s)" -lt "$end" ]; do
  if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    if [ "$status" -ne 0 ]; then
      crashes=$((crashes + 1))
      echo "soak: the app died with status $status" >&2
      break
    fi
    restarts=$((restarts + 1))
    start_app
  fi
  now=$(date +%s)
  if [ "$now" -ge "$next_sample" ]; then
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status" 2>/dev/null || echo 0)
    echo "$now $((now - started)) $rss" >>"$samples"
    [ "$rss" -gt "$max_rss" ] && max_rss=$rss
    next_sample=$((now + 10))
  fi
  r=$((RANDOM % 100))
  x=$((RANDOM % 1600)); y=$((RANDOM % 960))
  if [ $r -lt 60 ]; then
    xdotool mousemove "$x" "$y" click 1 2>/dev/null || true
  elif [ $r -lt 85 ]; then
    # a drag across the stage, as a finger steering the catcher
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $(((x + 400) % 1600)) "$y" mouseup 1 2>/dev/null || true
  elif [ $r -lt 95 ]; then
    xdotool key Escape 2>/dev/null || true
  else
    xdotool click 8 2>/dev/null || true
  fi
  sleep 0.$((RANDOM % 4 + 1))
done
# SDL turns SIGTERM into a quit: the app ends cleanly and reports any
# audio callback overrun on its way out.
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

overruns=$(grep -c "overran" "$out/stderr.log" 2>/dev/null || true)
echo "soak: $minutes min, restarts $restarts, crashes $crashes, peak RSS $((max_rss / 1024)) MB (limit $limit_mb MB)"
echo "soak: RSS samples (unix time, seconds since start, KB) in $samples"
grep -i "overran" "$out/stderr.log" || echo "soak: no audio callback overrun reported"
[ "$crashes" -eq 0 ] && [ $((max_rss / 1024)) -le "$limit_mb" ]
