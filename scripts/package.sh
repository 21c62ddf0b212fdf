#!/usr/bin/env bash
# Builds the stripped Release DEB in the given build folder and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}
jobs=${JOBS:-$(nproc)}
# The hardening a Debian build gets (fortify, stack protector, full RELRO); no debug info, since
# the package is stripped anyway. The About box shows the build date on purpose, so instead of
# -Wdate-time the date is pinned to the last commit and rebuilds stay identical.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
export DEB_CPPFLAGS_MAINT_STRIP=-Wdate-time
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      -DFENNO_BUILD_GUI=ON -DFENNO_BUILD_TESTS=OFF -DFENNO_BUILD_BENCH=OFF -DFENNO_BUILD_FUZZ=OFF \
      -DFENNO_SANITIZE= >/dev/null
cmake --build "$dir" -j "$jobs" --target fenno fenno-cli fenno-sim
# A stale package from an older version would otherwise be picked up below.
rm -f "$dir"/fenno_*.deb
(cd "$dir" && cpack -G DEB)
deb=$(ls "$dir"/fenno_*.deb)
if command -v lintian >/dev/null; then
  # Warnings are listed and explained in docs/packaging.md; errors fail the build.
  lintian --fail-on error --tag-display-limit 0 "$deb"
fi
echo "package: $deb"
