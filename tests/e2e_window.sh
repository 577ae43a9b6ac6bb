#!/usr/bin/env bash
# The real app in a real window (under Xvfb, SDL's dummy audio): a Back key
# during the intro ends it; after the intro the Back key is consumed, and
# taps on the main menu's exit and the confirmation's quit end it cleanly.
# Exits 77 (skipped) where Xvfb or xdotool is missing.
set -euo pipefail
build=${1:?usage: e2e_window.sh BUILD_DIR}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null || exit 77
disp=":$((200 + $$ % 500))"
Xvfb "$disp" -screen 0 1600x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
unset SDL_VIDEODRIVER  # the test command sets the dummy driver for the rest
export DISPLAY=$disp SDL_AUDIODRIVER=dummy
# In a sanitizer build the window's system libraries (D-Bus, the GL driver)
# leave small allocations at exit that are theirs, not the app's; the unit
# tests check the app's own memory.
# SDL's window surface for a window of 32767 x 32767 asks malloc for a size
# whose int arithmetic overflowed; SDL copes with the null that malloc
# answers, which the sanitizer's allocator gives only when told to.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:allocator_may_return_null=1"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Where a button's centre lies in the 1600 x 960 window (the stage at scale 2).
centre() {
  python3 -c "import json,sys; b=json.load(open('$build/assets/artwork/screens.json'))['screens']['$1']['buttons']['$2']; print(int((b['x']+b['w']/2)*2), int((b['y']+b['h']/2)*2))"
}
# Waits (bounded) for the app's window, then for its process to end; prints the exit status.
wait_window() { xdotool search --sync --name '^Tabuh$' >/dev/null; }
wait_exit() {
  local pid=$1
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "the app did not end" >&2; return 1; fi
  wait "$pid"
}

# 1. Back during the intro is not consumed: the app ends.
"$build/tabuh" 2>/dev/null &
app=$!
timeout 10 bash -c "$(declare -f wait_window); wait_window"
xdotool key Escape
wait_exit $app
echo "ok: Back during the intro ends the app"

# 2. After the intro, Back is consumed; exit then quit ends the app.
log=$(mktemp)
trap 'kill $xvfb 2>/dev/null || true; rm -f "$log"' EXIT
"$build/tabuh" 2>"$log" &
app=$!
timeout 10 bash -c "$(declare -f wait_window); wait_window"
# The intro lasts 2.55 s and moves on every frame; the main menu is still.
# A slow build (a sanitizer's, on a busy machine) may start later, so wait
# past the intro's length and then until the window's picture holds still.
sleep 3
last=
for _ in $(seq 40); do
  now=$(import -window root png:- 2>/dev/null | md5sum)
  [ "$now" = "$last" ] && break
  last=$now
  sleep 0.4
done
# A window made as large as X allows and small again: the app draws on.
win=$(xdotool search --onlyvisible --name '^Tabuh$' | tail -1)
xdotool windowsize "$win" 32767 32767
sleep 1.5
xdotool windowsize "$win" 1 1
sleep 0.3
xdotool windowsize "$win" 1600 960
sleep 1
kill -0 $app || { echo "a huge window ended the app; its output:" >&2; cat "$log" >&2; exit 1; }
echo "ok: a window of 32767 x 32767 and back"
xdotool key Escape
sleep 0.5
kill -0 $app || { echo "Back on the main menu ended the app; its output:" >&2; cat "$log" >&2; exit 1; }
read -r x y < <(centre MainMenu exit)
xdotool mousemove "$x" "$y" click 1
sleep 0.5
kill -0 $app || { echo "the exit button ended the app without asking" >&2; exit 1; }
read -r x y < <(centre ExitConfirm quit)
xdotool mousemove "$x" "$y" click 1
wait_exit $app
echo "ok: after the intro Back is consumed; exit, then quit, ends the app"
