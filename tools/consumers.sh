#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Uses the library as other projects do: installs the build in build/ (or
# $KVRN_BUILD_DIR, made by tools/build.sh) and a static build into a
# temporary prefix, then builds examples/consumer by find_package, by
# pkg-config and by add_subdirectory, shared and static, and runs each;
# find_package, where the library asked for is missing, must say so.
# The installed kvrn must start from the prefix, even once it is moved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
consumer=$root/examples/consumer

quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log"; return 1; }; }

# A prefix with both libraries, and one with the static library alone.
quiet cmake --install "$build" --prefix "$work/both"
quiet cmake -S "$root" -B "$work/static-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DKVRN_BUILD_TOOL=OFF -DKVRN_BUILD_TESTS=OFF -DKVRN_BUILD_BENCHMARKS=OFF
quiet cmake --build "$work/static-build" --parallel "$jobs"
quiet cmake --install "$work/static-build" --prefix "$work/both"
quiet cmake --install "$work/static-build" --prefix "$work/static"

# The shared library's name chain: link name -> SONAME (major version) -> file.
version=$(PKG_CONFIG_PATH="$work/both/lib/pkgconfig" pkg-config --modversion KVRNimage)
soname=libKVRNimage.so.${version%%.*}
lib=$work/both/lib
if [[ $(readlink "$lib/libKVRNimage.so") != "$soname" ||
      $(readlink "$lib/$soname") != "libKVRNimage.so.$version" ]] ||
   ! readelf -d "$lib/libKVRNimage.so.$version" | grep -q "SONAME.*\[$soname\]"; then
  echo "the shared library is not libKVRNimage.so.$version with the SONAME $soname" >&2
  exit 1
fi
echo "== $soname -> libKVRNimage.so.$version"

# check NAME KIND PROGRAM: runs the program, which checks its own pixels, and
# checks that it uses the shared library only when it should.
check() {
  local name=$1 kind=$2 program=$3
  echo "== $name"
  "$program"
  if readelf -d "$program" | grep -q 'NEEDED.*libKVRNimage'; then linked=shared; else linked=static; fi
  if [[ $linked != "$kind" ]]; then
    echo "$name: linked the $linked library, not the $kind one" >&2
    return 1
  fi
  if [[ -x ${program%/*}/x11_consumer ]]; then "${program%/*}/x11_consumer"; fi
}

# find_package, the prefix holding both libraries.
for kind in shared static; do
  shared=ON; [[ $kind == static ]] && shared=OFF
  quiet cmake -S "$consumer" -B "$work/find-$kind" -DCMAKE_PREFIX_PATH="$work/both" \
    -DKVRNimage_SHARED_LIBS=$shared
  quiet cmake --build "$work/find-$kind" --parallel "$jobs"
  check "find_package, $kind" $kind "$work/find-$kind/consumer"
done

# find_package where the library asked for is not installed says which
# targets files it looked for, and where: a prefix with the static library
# alone, asked for the shared one, and a package folder without either.
cmake_dir=lib/cmake/KVRNimage
mkdir -p "$work/neither/$cmake_dir"
cp "$work/static/$cmake_dir"/KVRNimageConfig*.cmake "$work/neither/$cmake_dir"
not_found() {
  local prefix=$1 option=$2 message=$3
  echo "== find_package, not found in ${prefix##*/}"
  if cmake -S "$consumer" -B "$work/not-found-${prefix##*/}" -DCMAKE_PREFIX_PATH="$prefix" ${option:+"$option"} \
       >"$work/log" 2>&1; then
    echo "find_package found a library in $prefix" >&2
    return 1
  fi
  # CMake wraps the message's lines.
  if ! tr -s ' \n' '  ' <"$work/log" | grep -qF "$message"; then
    cat "$work/log"
    echo "find_package did not say: $message" >&2
    return 1
  fi
}
not_found "$work/static" -DKVRNimage_SHARED_LIBS=ON "the shared library's targets \
(KVRNimage-shared-targets.cmake) are not installed in $work/static/$cmake_dir"
not_found "$work/neither" "" "neither the shared nor the static library's targets \
(KVRNimage-shared-targets.cmake, KVRNimage-static-targets.cmake) are installed in $work/neither/$cmake_dir"

# pkg-config, by hand as a Makefile would, from the prefix holding both
# libraries: KVRNimage.pc gives the shared one, KVRNimage-static.pc the
# static one.
pc_build() {
  local prefix=$1 out=$2 module=$3; shift 3
  mkdir -p "$out"
  local flags libdir
  export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
  flags=$(pkg-config "$@" --cflags --libs "$module")
  libdir=$(pkg-config --variable=libdir "$module")
  c++ -o "$out/consumer" "$consumer/consumer.cpp" $flags -Wl,-rpath,"$libdir"
  c++ -o "$out/x11_consumer" "$consumer/x11_first.cpp" "$consumer/x11_last.cpp" $flags \
    -Wl,-rpath,"$libdir"
}
pc_build "$work/both" "$work/pc-shared" KVRNimage
check "pkg-config, shared" shared "$work/pc-shared/consumer"
pc_build "$work/both" "$work/pc-static" KVRNimage-static --static
check "pkg-config, static" static "$work/pc-static/consumer"

# add_subdirectory: the library built as part of the consumer, which sets no
# build type of its own, on a machine without the tool's CLI11 and libpng
# (CMake is told not to find them). The library is all it builds: in the
# shared case no static library either.
for kind in shared static; do
  shared=ON; [[ $kind == static ]] && shared=OFF
  quiet cmake -S "$consumer" -B "$work/sub-$kind" -DKVRN_SOURCE_DIR="$root" -DBUILD_SHARED_LIBS=$shared \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON
  quiet cmake --build "$work/sub-$kind" --parallel "$jobs"
  check "add_subdirectory, $kind, without CLI11 and libpng" $kind "$work/sub-$kind/consumer"
done
extra=$(find "$work/sub-shared" -name '*.a' -printf '%P\n')
if [[ -n $extra ]]; then
  echo "add_subdirectory, shared: built a static library too: $extra" >&2
  exit 1
fi

echo "== installed kvrn, from a moved prefix"
mv "$work/both" "$work/moved"
"$work/moved/bin/kvrn" --version
