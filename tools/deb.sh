#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages in build-deb/ (or $KVRN_DEB_BUILD_DIR) and
# checks them with lintian, which must report no error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_DEB_BUILD_DIR:-$root/build-deb}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKVRN_BUILD_TESTS=OFF -DKVRN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
for package in "$build"/*.deb; do
  echo "== ${package##*/}"
  dpkg-deb --info "$package" | sed -n 's/^ \(Package\|Version\|Depends\): /  \1: /p'
done
lintian --fail-on error "$build"/*.deb
