#!/usr/bin/env bash
# Installs what is missing, builds the app and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTABUH_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"${TABUH_JOBS:-$(nproc)}" --target tabuh
exec build/tabuh
