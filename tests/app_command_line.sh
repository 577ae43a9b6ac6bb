#!/usr/bin/env bash
# The installed program's command line as a user meets it, with SDL's own
# video drivers and no display at all: --version and --help print and end
# at once; a bad argument is one line and exit 2; without a display the app
# says so in one line and exits 1, quickly and without opening anything.
set -uo pipefail
app=${1:?usage: app_command_line.sh TABUH VERSION}
version=${2:?usage: app_command_line.sh TABUH VERSION}
fail=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# run EXPECTED_STATUS ARGS...: runs the app with no display; checks its
# status and that it ended within a second.
run() {
  local want=$1 status start end
  shift
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$app" "$@" >"$out" 2>"$err"
  status=$?
  end=$(date +%s%N)
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: tabuh $* exited $status, not $want; stderr: $(cat "$err")"
    fail=1
  fi
  if [ $(((end - start) / 1000000)) -gt 1000 ]; then
    echo "FAIL: tabuh $* took $(((end - start) / 1000000)) ms"
    fail=1
  fi
}
# lines FILE N: the file has exactly N lines.
lines() {
  local n
  n=$(wc -l <"$1")
  if [ "$n" -ne "$2" ]; then
    echo "FAIL: $3: $n lines, not $2: $(cat "$1")"
    fail=1
  fi
}

run 0 --version
[ "$(cat "$out")" = "tabuh $version" ] || { echo "FAIL: --version printed '$(cat "$out")'"; fail=1; }
lines "$err" 0 "--version's stderr"

run 0 --help
grep -q -- '--version' "$out" && grep -q 'Escape' "$out" || { echo "FAIL: --help printed '$(cat "$out")'"; fail=1; }
lines "$err" 0 "--help's stderr"

run 2 --no-such-option
lines "$err" 1 "a bad option's stderr"
grep -q "unknown option '--no-such-option'" "$err" || { echo "FAIL: a bad option said '$(cat "$err")'"; fail=1; }
lines "$out" 0 "a bad option's stdout"

run 1
lines "$err" 1 "no display's stderr"
grep -q 'no display' "$err" || { echo "FAIL: with no display the app said '$(cat "$err")'"; fail=1; }
lines "$out" 0 "no display's stdout"

[ $fail -eq 0 ] && echo "ok: --version, --help, a bad option and no display"
exit $fail
