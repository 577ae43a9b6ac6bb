#!/usr/bin/env bash
# Builds the Debian packages as the distribution builds its own: a build
# for /usr with dpkg-buildflags' flags (hardening included), without the
# tests and benchmarks, then cpack -G DEB, then lintian on what it made.
#   scripts/package-deb.sh [BUILD_DIR]     (default: build-deb)
# Writes BUILD_DIR/tabuh_VERSION_ARCH.deb and BUILD_DIR/tabuh-data_VERSION_all.deb.
# TABUH_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
scripts/install-deps.sh
command -v dpkg-buildflags >/dev/null || { echo "$0: dpkg-buildflags not found (Debian: dpkg-dev)" >&2; exit 1; }

# The distribution's flags; CMake reads CFLAGS, CXXFLAGS and LDFLAGS, not
# CPPFLAGS, so the preprocessor's (_FORTIFY_SOURCE) join the compilers'.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$dir/CMakeCache.txt"; then
  echo "$0: $dir was configured with other flags: remove it first" >&2
  exit 1
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DTABUH_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j"${TABUH_JOBS:-$(nproc)}"
rm -f "$dir"/tabuh_*.deb "$dir"/tabuh-data_*.deb
(cd "$dir" && cpack -G DEB)
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$dir"/tabuh_*.deb "$dir"/tabuh-data_*.deb
  echo "lintian: no errors, no warnings"
else
  echo "lintian not found (Debian: lintian): the packages are not checked" >&2
fi
