#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: an optimised
# build with warnings as errors, the driver's and the app's browser builds
# in headless Chromium, a debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, ThreadSanitizer over the threaded parts, and
# short fuzzing runs (the command streams and every reader of outside
# bytes, under clang's ASan and UBSan), after checking the C++ files
# against .clang-format (TABUH_FORMAT_CHECK=0 skips that), and making the
# Debian packages from the optimised build, checked by lintian. Needs no
# display and no sound card.
# TABUH_JOBS sets the parallel jobs of the builds and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TABUH_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: TABUH_JOBS is '$jobs': give a number of jobs, 1 or more" >&2
  exit 2
fi
scripts/install-deps.sh --web  # the test tools, and the browser build's with its headless Chromium
# The browser checks' npm packages (puppeteer-core, which drives the system's Chromium and downloads none).
for dir in frontends/web/page sim/web; do
  if [ ! -d $dir/node_modules/puppeteer-core ] || [ $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]; then
    (cd $dir && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}

if [ "${TABUH_FORMAT_CHECK:-1}" = 1 ]; then
  echo "== formatting (clang-format)"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
  else
    find . \( -path './build*' -o -name node_modules \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi | xargs -0 clang-format --dry-run --Werror
fi

echo "== release build and tests"
# For /usr, as the Debian packages made from it below are.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABUH_WERROR=ON -DBUILD_TESTING=ON -DTABUH_BUILD_BENCHMARKS=ON \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure --timeout 600)

echo "== the Debian packages (cpack -G DEB), checked by lintian"
rm -f build/tabuh_*.deb build/tabuh-data_*.deb
(cd build && cpack -G DEB >/dev/null)
status=0
out=$(lintian --fail-on error,warning build/tabuh_*.deb build/tabuh-data_*.deb 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$out" || true
[ $status -eq 0 ] || exit $status
echo "lintian: no errors, no warnings"

echo "== the driver in the browser: the process-level driver tests against its web build (headless Chromium)"
export NODE_PATH=/usr/share/nodejs  # Emscripten's optimiser finds Debian's acorn there
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTABUH_WERROR=ON \
  -DTABUH_ASSETS_FROM="$PWD/build/assets" >/dev/null
cmake --build build-web -j"$jobs" --target tabuh-web-sim
sim/web/test_web_sim.sh build build-web

echo "== the app in the browser: its page in headless Chromium, in real time with touch"
TABUH_WERROR=ON scripts/web.sh --build-only
node frontends/web/page/test/page_test.mjs build-web/site

echo "== sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTABUH_WERROR=ON -DBUILD_TESTING=ON -DTABUH_SANITIZE=ON -DTABUH_ASSETS_FROM="$PWD/build/assets" >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j"$jobs" --output-on-failure --timeout 900)

echo "== ThreadSanitizer: the mixer, the video player and the pictures decoded ahead, the places with threads of their own"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABUH_WERROR=ON -DBUILD_TESTING=ON -DTABUH_TSAN=ON -DTABUH_ASSETS_FROM="$PWD/build/assets" >/dev/null
cmake --build build-tsan -j"$jobs" --target test_mixer test_video_players test_mpv_backend test_picture_ahead
for t in test_mixer test_video_players test_mpv_backend test_picture_ahead; do
  TSAN_OPTIONS="halt_on_error=1 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp" \
    build-tsan/$t --gtest_brief=1
done

echo "== fuzzing the driver's command streams and the readers (libFuzzer, clang's ASan and UBSan, float-cast-overflow included)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABUH_WERROR=ON -DTABUH_FUZZ=ON \
  -DTABUH_FUZZ_ASSETS="$PWD/build/assets" >/dev/null
cmake --build build-fuzz -j"$jobs" --target tabuh-fuzz tabuh-fuzz-readers
mkdir -p build-fuzz/corpus
status=0
build-fuzz/tabuh-fuzz -max_total_time="${TABUH_FUZZ_SECONDS:-45}" -max_len=4096 -print_final_stats=1 build-fuzz/corpus \
  >build-fuzz/fuzz.log 2>&1 || status=$?
grep -E "^(Done|tabuh-fuzz:)|ERROR|invariant|SUMMARY" build-fuzz/fuzz.log || true
if [ "$status" -ne 0 ]; then
  tail -n 60 build-fuzz/fuzz.log
  exit "$status"
fi
# Each reader of outside bytes, a few seconds each from seeds written from the shipped assets.
rm -rf build-fuzz/seeds
build-fuzz/tabuh-fuzz-seeds build-fuzz/seeds
for reader in wav vtt artwork codec index; do
  mkdir -p "build-fuzz/corpus-$reader"
  status=0
  (cd build-fuzz && "./tabuh-fuzz-$reader" -max_total_time="${TABUH_FUZZ_READER_SECONDS:-8}" -max_len=16384 \
    "corpus-$reader" "seeds/$reader" >"fuzz-$reader.log" 2>&1) || status=$?
  echo "$reader: $(grep -E '^Done' "build-fuzz/fuzz-$reader.log" || echo "no end line")"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "build-fuzz/fuzz-$reader.log"
    exit "$status"
  fi
done
