#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks at every instruction-set level this processor runs
# (baseline in build/, the others in build-<level>/, as tools/levels.sh
# does), runs each benchmark program on one processor, writing Google
# Benchmark's JSON to build-bench/<level>-<program>.json, then draws the
# chart of every effect against its peer per build (tools/chart.py ->
# docs/benchmarks.png; off x86-64, where the baseline is the only level,
# build-bench/benchmarks-<machine>.png) and prints its table of ratios.
#   tools/bench.sh                                    every program
#   tools/bench.sh stretch blur                       these programs again, the others' JSON kept
#   KVRN_BENCH_ARGS=--benchmark_min_time=0.2 tools/bench.sh    shorter runs
#   KVRN_BENCH_CPU=3 tools/bench.sh                   pinned to processor 3
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KVRN_BENCH_DIR:-$root/build-bench}
jobs=${KVRN_JOBS:-$(nproc)}
cpu=${KVRN_BENCH_CPU:-0}
read -r -a extra <<<"${KVRN_BENCH_ARGS:-}"
# shellcheck source=tools/cpu-levels.sh
source "$root/tools/cpu-levels.sh"

programs=("$@")
((${#programs[@]})) || programs=(kernels blur stretch background)

mkdir -p "$out"
for level in $(kvrn_runnable_levels); do
  if [ "$level" = baseline ]; then
    dir=${KVRN_BUILD_DIR:-$root/build}
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKVRN_BUILD_BENCHMARKS=ON >/dev/null
  else
    dir=$root/build-$level
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKVRN_LEVEL="$level" \
      -DKVRN_ALL_LEVELS=OFF -DKVRN_BUILD_BENCHMARKS=ON >/dev/null
  fi
  cmake --build "$dir" --parallel "$jobs" >/dev/null
  for program in "${programs[@]}"; do
    echo "bench: $level $program"
    taskset -c "$cpu" "$dir/bench/$program/${program}_bench" \
      --benchmark_out="$out/$level-$program.json" --benchmark_out_format=json \
      "${extra[@]}" >"$out/$level-$program.txt" 2>&1
  done
done
# The README's chart is the x86-64 figures'; another architecture's stays
# beside its JSON.
chart=$root/docs/benchmarks.png
[ "$(uname -m)" = x86_64 ] || chart=$out/benchmarks-$(uname -m).png
python3 "$root/tools/chart.py" --output "$chart" "$out"/*.json
