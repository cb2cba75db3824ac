#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the whole test suite at the scalar level (no vector path, on any
# processor) and at every instruction-set level above the baseline that this
# processor can run, each build in build-<level>/ (or $KVRN_LEVELS_DIR/<level>),
# and names each level it skips with the processor flags it lacks. The baseline's suite is tools/test.sh's, in build/. Then it
# installs build/ (all three libraries) into an empty prefix and checks that
# glibc's loader picks the build of the highest level the processor runs.
#   tools/levels.sh                  scalar, x86-64-v3 and x86-64-v4, then the install check
#   tools/levels.sh x86-64-v4        one level, then the install check
# The library never tests the processor; this script does, so that it runs
# only the builds the processor can execute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${KVRN_BUILD_DIR:-$root/build}
jobs=${KVRN_JOBS:-$(nproc)}

# shellcheck source=tools/cpu-levels.sh
source "$root/tools/cpu-levels.sh"

levels=("$@")
((${#levels[@]})) || levels=(scalar x86-64-v3 x86-64-v4)

# test_level <level>: configures, builds and runs the suite at that level.
test_level() {
  local dir=$root/build-$1
  [ -z "${KVRN_LEVELS_DIR:-}" ] || dir=$KVRN_LEVELS_DIR/$1
  echo "levels: building and testing $1 in $dir"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKVRN_LEVEL="$1" \
    -DKVRN_ALL_LEVELS=OFF -DKVRN_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

ran=() skipped=()
if [[ " ${levels[*]} " == *" scalar "* ]]; then
  test_level scalar
  ran+=(scalar)
fi
if [ "$(uname -m)" != x86_64 ]; then
  echo "levels: not an x86-64 machine ($(uname -m)): no level beyond the baseline is built"
  exit 0
fi

highest=baseline
for level in x86-64-v3 x86-64-v4; do
  missing=$(kvrn_missing_flags "$level")
  [ -z "$missing" ] && highest=$level
  [[ " ${levels[*]} " == *" $level "* ]] || continue
  if [ -n "$missing" ]; then
    skipped+=("$level (the processor lacks: $missing)")
    echo "levels: skipping $level: the processor lacks $missing"
    continue
  fi
  test_level "$level"
  ran+=("$level")
done

# The install: the baseline in the library folder, the others in
# glibc-hwcaps/<level>/ beside it, all under one SONAME.
if [ ! -d "$base/glibc-hwcaps" ]; then
  echo "levels: $base has no per-level libraries (configure it with KVRN_ALL_LEVELS=ON)" >&2
  exit 1
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$base" --prefix "$prefix" >/dev/null
library=$(find "$prefix" -path '*/glibc-hwcaps' -prune -o -name 'libKVRNimage.so*' -type f -print | head -1)
[ -n "$library" ] || { echo "levels: no libKVRNimage.so installed" >&2; exit 1; }
libdir=$(dirname "$library")
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
for level in x86-64-v3 x86-64-v4; do
  built="$libdir/glibc-hwcaps/$level/$soname"
  [ -f "$built" ] || { echo "levels: $built was not installed" >&2; exit 1; }
  if [ "$(readelf -d "$built" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" != "$soname" ]; then
    echo "levels: $built has another SONAME than $soname" >&2
    exit 1
  fi
  if ! diff <(nm -D --defined-only "$library" | awk '{print $3}' | sort) \
            <(nm -D --defined-only "$built" | awk '{print $3}' | sort) >/dev/null; then
    echo "levels: $built exports other names than $library" >&2
    exit 1
  fi
done
expected="$libdir/$soname"
[ "$highest" = baseline ] || expected="$libdir/glibc-hwcaps/$highest/$soname"
loaded=$(LD_DEBUG=libs LD_LIBRARY_PATH="$libdir" "$base/cli/kvrn" --version 2>&1 >/dev/null |
         sed -n 's/.*calling init: \(.*libKVRNimage[^ ]*\).*/\1/p' | head -1)
if [ "$loaded" != "$expected" ]; then
  echo "levels: the loader picked '$loaded'; on this processor it should pick $expected" >&2
  exit 1
fi
summary="levels: tested ${ran[*]:-no level beyond the baseline}"
((${#skipped[@]} == 0)) || summary+="; skipped ${skipped[*]}"
echo "$summary"
echo "levels: installed the three builds under one SONAME ($soname); the loader picks $highest here"
