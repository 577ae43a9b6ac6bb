#!/usr/bin/env bash
# Builds the browser build into build-web/ and serves its site folder,
# build-web/site/, on all interfaces:
# http://localhost:PORT/ on this machine, and https on PORT+1 for a phone
# or tablet on the same network (self-signed certificate, made here).
#   scripts/web.sh [--build-only] [--port PORT]
# (TABUH_WERROR=ON in the environment: warnings are errors, as in the tests;
# TABUH_JOBS=N: N parallel jobs, default every core.)
# build-web/site/ is a static folder that any https static host can serve as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: $0 [--build-only] [--port PORT]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh --web

# The assets come from a native build (the sounds, pictures and lessons are
# made there): build/ as it is configured, or a new release build.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTABUH_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build build -j"${TABUH_JOBS:-$(nproc)}" --target tabuh-assets

export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds its JavaScript tools there
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTABUH_WERROR="${TABUH_WERROR:-OFF}" \
  -DTABUH_ASSETS_FROM="$PWD/build/assets" >/dev/null
cmake --build build-web -j"${TABUH_JOBS:-$(nproc)}"
[ $build_only -eq 1 ] && exit 0

# A certificate for the network address, kept out of the served folder.
ip=$(hostname -I 2>/dev/null | awk '{print $1}')
ip=${ip:-127.0.0.1}
certs=build/web-certificate
mkdir -p "$certs"
if [ ! -f "$certs/cert.pem" ] || [ "$(cat "$certs/address" 2>/dev/null)" != "$ip" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=Tabuh on $ip" \
    -addext "subjectAltName=IP:$ip,IP:127.0.0.1,DNS:localhost" \
    -keyout "$certs/key.pem" -out "$certs/cert.pem" 2>/dev/null
  echo "$ip" >"$certs/address"
fi

echo "http://localhost:$port/"
echo "https://$ip:$((port + 1))/"
echo "  on a phone or tablet on the same network. The certificate is self-signed:"
echo "  the browser warns once; choose Advanced, then Proceed (Chrome) or Accept the Risk (Firefox)."
echo "  Without https the app still runs, sound included, but cannot work offline."
exec python3 scripts/web_serve.py build-web/site "$port" "$certs/cert.pem" "$certs/key.pem"
