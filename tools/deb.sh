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

# The runtime package: one shlibs line for the SONAME, the library at every
# level where the loader looks for it, and ldconfig by trigger alone.
runtime=$(ls "$build"/libkvrnimage[0-9]*_*.deb)
fail() { echo "deb: ${runtime##*/}: $*" >&2; exit 1; }
shlibs=$(dpkg-deb --info "$runtime" shlibs)
[[ $shlibs =~ ^(lib[^ ]+)\ ([0-9]+)\ [^$'\n']+$ ]] || fail "shlibs is not one line: $shlibs"
soname=${BASH_REMATCH[1]}.so.${BASH_REMATCH[2]}
libdir=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Each entry as its type (- file, l link), path and link target.
contents=$(dpkg-deb --contents "$runtime" | awk '{print substr($1, 1, 1), $6, $8}')
entry() { awk -v path="$1" '$2 == path {print $1, $3}' <<<"$contents"; }
for place in "" glibc-hwcaps/x86-64-v3/ glibc-hwcaps/x86-64-v4/; do
  path=$libdir/$place$soname
  read -r type target <<<"$(entry "$path")"
  if [[ $type == l ]]; then read -r type target <<<"$(entry "${path%/*}/$target")"; fi
  [[ $type == - ]] || fail "no library at $path"
done
echo "== ${runtime##*/} holds $soname in $libdir/ and glibc-hwcaps/x86-64-v3/, x86-64-v4/"
[[ $(dpkg-deb --info "$runtime" triggers) == "activate-noawait ldconfig" ]] || fail "no ldconfig trigger"
for script in postinst postrm; do
  if dpkg-deb --info "$runtime" "$script" >/dev/null 2>&1; then fail "has a $script script"; fi
done
