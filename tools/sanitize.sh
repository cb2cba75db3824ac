#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the whole test suite under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan/), then the concurrency test under ThreadSanitizer (build-tsan/).
# Any finding, leaks included, stops the program and fails the run.
# Both are built with clang, while tools/test.sh builds with the system's
# g++: the whole suite, the golden checksums included, then runs from a
# second compiler's code, which shows code whose result depends on the
# compiler (an unspecified order of evaluation, say).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KVRN_JOBS:-8}

configure_and_build() {  # build-dir sanitizers [target...]
  local dir=$1 sanitizers=$2
  shift 2
  # A folder configured with another compiler starts afresh: changing the
  # compiler of a cache makes CMake drop the cache, and with it the options.
  local fresh=()
  if [ -f "$dir/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    fresh=(--fresh)
  fi
  cmake "${fresh[@]}" -S "$root" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVRN_BUILD_BENCHMARKS=OFF \
    -DKVRN_SANITIZE="$sanitizers" >/dev/null
  grep -q "^KVRN_SANITIZE:[A-Z]*=$sanitizers\$" "$dir/CMakeCache.txt" ||
    { echo "sanitize: $dir is not configured with $sanitizers" >&2; exit 1; }
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$dir" --parallel "$jobs" "${targets[@]}"
}

asan=${KVRN_ASAN_DIR:-$root/build-asan}
configure_and_build "$asan" address,undefined
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure --parallel "$jobs"

tsan=${KVRN_TSAN_DIR:-$root/build-tsan}
configure_and_build "$tsan" thread concurrency_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$tsan/tests/concurrency/concurrency_test"
