#!/usr/bin/env bash
# Cross-builds KVRNimage.dll for 32-bit Windows in build-windows/ (or
# $KVRN_WINDOWS_BUILD_DIR) and runs its checks: the export table, the test
# suite and the example host, the programs under Wine on a virtual display.
# Needs the packages of tools/deps.sh and tools/windows-deps.sh. Arguments go
# to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_WINDOWS_BUILD_DIR:-$root/build-windows}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# A Wine prefix of the build's own, made before the tests start in parallel;
# no prompts to install the .NET and HTML runtimes, no debug chatter.
export WINEPREFIX=${WINEPREFIX:-$build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
xvfb-run -a sh -c 'wineboot --init && wineserver --wait'
if [ -n "${KVRN_DLL_BENCH:-}" ]; then
  # A screen large enough for the placements' windows of 3840 x 2160.
  exec xvfb-run -a -s '-screen 0 3900x2300x24' \
    wine "$build/KVRNimage/dll_bench.exe" ${KVRN_DLL_BENCH_ARGS:-}
fi
# A test program that hangs fails after 4 minutes and runs once more: the
# many-threads test has been seen, once, to stop making progress under Wine
# while the same program passed on every rerun.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" \
  --timeout 240 --repeat after-timeout:2
