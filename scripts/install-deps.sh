#!/usr/bin/env bash
# Installs the Debian packages Tabuh needs, skipping those already installed.
#   install-deps.sh          what building and running the app need
#   install-deps.sh --test   that, and what the tests, benchmarks and checks use
#   install-deps.sh --web    that, and what the browser build and its tests need
# Works as root or through sudo; touches apt only when something is missing.
set -euo pipefail

run_packages=(
  # build
  build-essential cmake pkg-config
  # libraries the app links
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libmpv-dev nlohmann-json3-dev
  # asset pipeline: the font and fontconfig to find it, SVG rasteriser, video encoder
  fonts-dejavu-core fontconfig librsvg2-bin ffmpeg
  # the Debian packages cpack makes: the distribution's flags and library
  # dependencies (dpkg-buildflags, dpkg-shlibdeps), and cpack's file-type probe
  dpkg-dev file
)
test_packages=(
  # tests and benchmarks (SDL_mixer only as the latency benchmark's peer,
  # the mpv player only as the lesson's peer in bench/run_all.sh)
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-mixer-dev mpv
  # clang for the fuzzer, with its sanitizer and libFuzzer runtime; the style check
  clang libclang-rt-14-dev clang-format
  # looking at and listening to the app: a virtual display, input, window
  # properties, screenshots, sound measurement, peak memory, the scripts' JSON reading
  xvfb xauth xdotool x11-utils imagemagick sox time python3
  # checking what is installed and packaged as a distribution does: the desktop
  # entry's and the AppStream metadata's validators, the manual page's formatter,
  # the packages' checker, and a fresh Debian root to install them in
  desktop-file-utils appstream man-db lintian debootstrap
  # the listening benchmark's recordings (speech babble; another maker's recorded hand drums), the
  # stroke classifier's trainer (its own chatter, other voices and words) and the benchmark's peer
  # onset detector, run, never linked
  espeak-ng hydrogen-drumkits aubio-tools
)
web_packages=(
  # the browser build, and a headless browser driven from Node for its tests
  emscripten nodejs chromium
  # the assets converted for the browser (pictures, sounds, the font cut to its glyphs), the local https certificate,
  # the local server's zstd compression
  fonttools python3-brotli openssl zstd
)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  --web)
    packages+=("${test_packages[@]}" "${web_packages[@]}")
    command -v npm >/dev/null 2>&1 || packages+=(npm)  # some nodejs builds bring their own npm
    ;;
  *)
    echo "usage: $0 [--test|--web]" >&2
    exit 2
    ;;
esac

installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
