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
  -DCMAKE_BUILD_TYPE=Release -DKVRN_BUILD_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# A Wine prefix of the build's own, made before the tests start in parallel;
# no prompts to install the .NET and HTML runtimes, no debug chatter.
export WINEPREFIX=${WINEPREFIX:-$build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
xvfb-run -a sh -c 'wineboot --init && wineserver --wait'
# A test program that hangs fails after 4 minutes.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" \
  --timeout 240
