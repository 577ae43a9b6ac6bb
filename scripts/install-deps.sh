#!/usr/bin/env bash
# Installs the Debian packages Tabuh needs to build, run and test, skipping
# those already installed. Works as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config python3
  # libraries the app links
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libmpv-dev nlohmann-json3-dev
  # asset pipeline: font, SVG rasteriser, video encoder
  fonts-dejavu-core librsvg2-bin ffmpeg
  # tests and benchmarks (SDL_mixer only as the latency benchmark's peer)
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-mixer-dev clang
  # looking at and listening to the app: a virtual display, screenshots, sound measurement
  xvfb xauth imagemagick sox xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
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
