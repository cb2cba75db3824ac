#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds KVRNimage.dll for 32-bit Windows in build-windows/ and for
# 64-bit Windows in build-windows64/ (KVRN_WINDOWS_ARCHS="i686 x86_64" picks
# them; KVRN_WINDOWS_BUILD_DIR moves the 32-bit one), runs each one's checks
# (export table, image, instruction sets, installed kit, link hosts, the test
# suite, the example host) with the programs under Wine on a virtual display,
# and packs each kit into a zip in its build folder.
# Needs the packages of tools/deps.sh and tools/windows-deps.sh. Arguments go
# to cmake's configure step. KVRN_DLL_BENCH=1 times the DLL instead (see
# below).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# No prompts to install the .NET and HTML runtimes, no debug chatter.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# configure <architecture> <build folder> <benchmarks ON|OFF> [cmake arguments]
configure() {
  local arch=$1 build=$2 benchmarks=$3
  shift 3
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKVRN_BUILD_BENCHMARKS="$benchmarks" "$@" >/dev/null
}

# wine_prefix <build folder> <Wine's architecture>: sets wine_env to the
# environment of a Wine prefix of the build's own, made for the build's
# architecture when it is new.
wine_prefix() {
  local prefix=${WINEPREFIX:-$1/wine}
  wine_env=(WINEPREFIX="$prefix")
  [ -e "$prefix/system.reg" ] || wine_env+=(WINEARCH="$2")
  mkdir -p "$prefix"
}

# build_and_test <architecture> <build folder> <Wine's architecture> [cmake arguments]
build_and_test() {
  local arch=$1 build=$2 winearch=$3
  shift 3
  configure "$arch" "$build" OFF "$@"
  cmake --build "$build" --parallel "$(nproc)"
  wine_prefix "$build" "$winearch"
  # The Wine server and the prefix's service processes start once, before
  # the tests and in the same virtual display: started by the first test
  # program instead, they would inherit its output pipe, and CTest would wait
  # for them half a minute. They stop after the tests.
  # A test program that hangs fails after 4 minutes.
  env "${wine_env[@]}" xvfb-run -a sh -c '
    wineserver -p && wineboot --init || exit 1
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" \
      --timeout 240
    status=$?
    wineserver -k
    exit $status' sh "$build"
  (cd "$build" && cpack >/dev/null && ls "$build"/KVRNimage-*.zip)
}

# KVRN_DLL_BENCH=1: build the DLL and time its exports (bench/dll) instead of
# building and checking the kits: the 32-bit one, or those KVRN_WINDOWS_ARCHS
# names. KVRN_DLL_BENCH_ARGS go to the timing program. The virtual screen is
# large enough for windows of 3840 x 2160.
bench_dll() {
  local arch=$1 build=$2 winearch=$3
  shift 3
  configure "$arch" "$build" ON "$@"
  cmake --build "$build" --parallel "$(nproc)" --target dll_bench
  wine_prefix "$build" "$winearch"
  echo "KVRNimage.dll, $arch:"
  # shellcheck disable=SC2086 # the arguments are split into words on purpose
  env "${wine_env[@]}" xvfb-run -a -s '-screen 0 3900x2300x24' sh -c '
    wineboot --init && wine "$@"
    status=$?
    wineserver -k
    exit $status' sh "$build/KVRNimage/dll_bench.exe" ${KVRN_DLL_BENCH_ARGS:-}
}
if [ -n "${KVRN_DLL_BENCH:-}" ]; then
  run=bench_dll archs=${KVRN_WINDOWS_ARCHS:-i686}
else
  run=build_and_test archs=${KVRN_WINDOWS_ARCHS:-i686 x86_64}
fi
for arch in $archs; do
  case $arch in
    i686) "$run" i686 "${KVRN_WINDOWS_BUILD_DIR:-$root/build-windows}" win32 "$@" ;;
    x86_64) "$run" x86_64 "$root/build-windows64" win64 "$@" ;;
    *) echo "unknown architecture $arch" >&2; exit 1 ;;
  esac
done
