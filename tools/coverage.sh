#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The golden checksums' reach: builds the golden test alone with gcov's
# instrumentation (a Debug build, so that every line keeps its own code) at
# the baseline and at the highest instruction-set level this processor runs,
# each in build-coverage-<level>/ (or $KVRN_COVERAGE_DIR/<level>), runs it,
# and fails unless it executed every line the build compiles of the vector
# vocabulary and of the rows it serves. A line no input reaches at a level is
# dead there: it is removed or not compiled at that level, never excluded.
#   tools/coverage.sh              the baseline and the highest level
#   tools/coverage.sh x86-64-v3    these levels
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KVRN_JOBS:-$(nproc)}
# shellcheck source=tools/cpu-levels.sh
source "$root/tools/cpu-levels.sh"

levels=("$@")
if ((${#levels[@]} == 0)); then
  levels=(baseline)
  highest=$(kvrn_runnable_levels | tail -1)
  [ "$highest" = baseline ] || levels+=("$highest")
fi
files=(KVRNimage/simd/vectors.h KVRNimage/kernels/rows_plain.cpp KVRNimage/kernels/rows_mmx.cpp
       KVRNimage/blur/blur_row.cpp KVRNimage/stretch/cross_render.cpp)
filters=()
for file in "${files[@]}"; do filters+=(--filter "$root/$file"); done

for level in "${levels[@]}"; do
  dir=$root/build-coverage-$level
  [ -z "${KVRN_COVERAGE_DIR:-}" ] || dir=$KVRN_COVERAGE_DIR/$level
  echo "coverage: the golden test at $level in $dir"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DKVRN_LEVEL="$level" \
    -DKVRN_ALL_LEVELS=OFF -DKVRN_BUILD_BENCHMARKS=OFF -DKVRN_BUILD_TOOL=OFF \
    -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
  cmake --build "$dir" --parallel "$jobs" --target golden_test
  find "$dir" -name '*.gcda' -delete
  "$dir/tests/golden/golden_test" >/dev/null
  gcovr --root "$root" "${filters[@]}" --json-summary "$dir/coverage.json" "$dir" >/dev/null
  python3 - "$dir/coverage.json" "$level" "${files[@]}" <<'PYTHON'
import json, sys
summary, level, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
files = {f["filename"]: f for f in json.load(open(summary))["files"]}
failed = False
for name in wanted:
    f = files.get(name)
    if f is None:
        print(f"coverage: {level}: {name} has no compiled line in the golden test")
        failed = True
    elif f["line_covered"] != f["line_total"]:
        print(f"coverage: {level}: {name}: {f['line_covered']} of {f['line_total']} lines executed")
        failed = True
    else:
        print(f"coverage: {level}: {name}: all {f['line_total']} lines executed")
sys.exit(1 if failed else 0)
PYTHON
done
