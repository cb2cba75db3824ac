#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/) and runs each one for
# KVRN_FUZZ_SECONDS (default 20) from its seed corpus in fuzz/corpus/<target>/,
# with libFuzzer's random seed KVRN_FUZZ_SEED (default 1, so that a short run
# repeats the same inputs; 0 picks a new seed each run).
# New inputs go to a scratch corpus, not into the repository; a failing input
# is kept as build-fuzz/findings/<target>-crash-* and fails the run.
#   tools/fuzz.sh                   every target
#   tools/fuzz.sh stretch_fuzzer    one target
set -euo pipefail
shopt -s nullglob
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_FUZZ_DIR:-$root/build-fuzz}
seconds=${KVRN_FUZZ_SECONDS:-20}
seed=${KVRN_FUZZ_SEED:-1}
jobs=${KVRN_JOBS:-8}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVRN_BUILD_TESTS=OFF -DKVRN_BUILD_BENCHMARKS=OFF -DKVRN_FUZZ=ON \
  -DKVRN_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --parallel "$jobs"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/findings"
total=0
summary=()
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  log="$build/findings/$target.log"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$scratch" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  total=$((total + runs))
  summary+=("$(printf '%-24s %10s executions' "$target" "$runs")")
  if ((status != 0)); then
    tail -60 "$log"
    echo "fuzz: $target failed (log: $log)" >&2
    exit 1
  fi
done
printf '%s\n' "${summary[@]}"
printf '%-24s %10s executions\n' "total" "$total"
