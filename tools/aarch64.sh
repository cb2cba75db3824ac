#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the project for 64-bit ARM Linux in build-aarch64/ (or
# $KVRN_AARCH64_BUILD_DIR) with cmake/aarch64-linux-gnu.cmake and runs the
# whole test suite there, each program under qemu-user (the toolchain's
# emulator, which CTest puts before every test; the tool's tests start the
# tool through it too).
# Needs the packages of tools/deps.sh and tools/aarch64-deps.sh. Arguments go
# to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_AARCH64_BUILD_DIR:-$root/build-aarch64}
# The benchmarks too: each program runs once, briefly, under the emulator
# (CTest's label benchmark-smoke; timing there means nothing).
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKVRN_BUILD_BENCHMARKS=ON "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# A test program that hangs fails after 5 minutes.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
