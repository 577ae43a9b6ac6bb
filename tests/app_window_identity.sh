#!/usr/bin/env bash
# The real app's window under Xvfb, as a desktop sees it: its class is the
# one the desktop entry names (so the desktop ties the window to the entry
# and its icon), and it carries the app's icon, 128 px square.
# Exits 77 (skipped) where Xvfb, xdotool or xprop is missing.
set -uo pipefail
build=${1:?usage: app_window_identity.sh BUILD_DIR DESKTOP_FILE}
entry=${2:?usage: app_window_identity.sh BUILD_DIR DESKTOP_FILE}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null || exit 77
disp=":$((700 + $$ % 200))"
Xvfb "$disp" -screen 0 1600x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
unset SDL_VIDEODRIVER  # the test command sets the dummy driver for the rest
export DISPLAY=$disp SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # the window's system libraries, not the app's
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$build/tabuh" 2>/dev/null &
app=$!
win=$(timeout 20 xdotool search --sync --name '^Tabuh$' | head -1)
[ -n "$win" ] || { echo "FAIL: no window named Tabuh"; exit 1; }
fail=0
want=$(sed -n 's/^StartupWMClass=//p' "$entry")
class=$(xprop -id "$win" WM_CLASS)
# WM_CLASS(STRING) = "instance", "class"
[ "$class" = "WM_CLASS(STRING) = \"$want\", \"$want\"" ] ||
  { echo "FAIL: the window's class is '$class', the desktop entry's StartupWMClass '$want'"; fail=1; }
# The icon property is set only once the window has its icon: wait a little for it.
for _ in $(seq 50); do
  icon=$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | head -2 | tr -d '\t\n')
  case "$icon" in *"Icon ("*) break ;; esac
  sleep 0.1
done
case "$icon" in
  *"Icon (128 x 128)"*) ;;
  *) echo "FAIL: the window's icon is '$icon', not 128 x 128"; fail=1 ;;
esac
[ $fail -eq 0 ] && echo "ok: the window's class is the desktop entry's ($want), and it has the app's icon"
exit $fail
