#!/usr/bin/env bash
# The listener scored on the whole set of test recordings, beside aubio's
# aubioonset: writes the recordings (tabuh-listen-corpus, the same bytes
# every run) into BUILD_DIR/listen-corpus unless they are there, then runs
# tabuh-bench-listen over them. Needs sox, espeak-ng and aubio-tools
# (scripts/install-deps.sh --test). Usage: bench/listen.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
corpus="$build/listen-corpus"
if [ ! -f "$corpus/echo/Rebana.wav" ]; then
  rm -rf "$corpus"
  "$build/tabuh-listen-corpus" "$build/assets/sounds" "$corpus"
fi
"$build/tabuh-bench-listen" "$corpus"
