#!/usr/bin/env bash
# On a fresh machine: installs what the build needs, builds everything and
# runs the benchmarks, which print each effect's speed beside memcpy and the
# peer libraries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_BUILD_DIR:-$root/build}
"$root/tools/deps.sh"
"$root/tools/build.sh"
for program in "$build"/bench/*/*_bench; do
  [ -x "$program" ] && "$program" --benchmark_min_time=0.05
done
