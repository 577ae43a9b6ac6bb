#!/usr/bin/env bash
# The test driver ends promptly, whatever it did before: on SIGTERM or
# SIGINT it dies of that signal as any command-line tool does, and at the
# end of its input or on `quit` it exits with status 0. A `shot` starts
# SDL's video; SDL must not take the signals over from then on. With
# TABUH_SIM_SHOTS=0 the driver is one with no renderer, which refuses `shot`.
set -euo pipefail
set -m  # job control: a job started with & keeps SIGINT's default action
sim=${1:?usage: sim_signals.sh TABUH_SIM}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0

# Runs the driver on the commands (separated by ';'), reads one answer per
# command, then ends it (TERM, INT: that signal; eof: closes its input) and
# checks its exit status.
run_case() {
  local commands=$1 ending=$2 want=$3
  local name="$commands, then $ending"
  rm -f "$tmp/in" "$tmp/out" "$tmp/shot.png"
  mkfifo "$tmp/in" "$tmp/out"
  "$sim" <"$tmp/in" >"$tmp/out" 2>"$tmp/err" &
  local pid=$! in out line
  exec {in}>"$tmp/in" {out}<"$tmp/out"
  IFS=';' read -ra cmds <<<"$commands"
  for c in "${cmds[@]}"; do
    echo "$c" >&"$in"
    if ! read -r -t 30 line <&"$out"; then
      echo "FAIL $name: no answer to '$c'; the driver's errors:" >&2
      cat "$tmp/err" >&2
      line=""
    fi
    local want_answer='{"ok":true'
    if [[ $c == shot* && ${TABUH_SIM_SHOTS:-1} == 0 ]]; then
      want_answer='{"ok":false,"error":"this driver was built without a renderer"}'
    fi
    case $line in "$want_answer"*) ;; *) echo "FAIL $name: '$c' answered '$line'" >&2; failures=$((failures + 1)) ;; esac
  done
  # Its input stays open until it has ended, unless the ending is the input's end.
  case $ending in
    eof) exec {in}>&- ;;
    *) kill -s "$ending" "$pid" 2>/dev/null || true ;;  # a driver that already ended fails below
  esac
  # Bounded by polling the process: a driver that ignores the ending is still there after 10 s.
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $name: still running" >&2
    kill -KILL "$pid"
    failures=$((failures + 1))
  fi
  local status=0
  wait "$pid" || status=$?
  [[ $ending == eof ]] || exec {in}>&-
  exec {out}<&-
  if [[ $status != "$want" ]]; then
    echo "FAIL $name: exit status $status, expected $want" >&2
    cat "$tmp/err" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name: exit status $status"
  fi
}

shot="shot $tmp/shot.png"
#        commands                    ending  status
run_case "state"                     TERM    143
run_case "$shot"                     TERM    143
run_case "frames 10;$shot;frames 5"  TERM    143
run_case "$shot;shot $tmp/shot.png 2" INT    130
run_case "state"                     eof     0
run_case "$shot"                     eof     0
run_case "$shot;quit"                eof     0
exit $((failures > 0))
