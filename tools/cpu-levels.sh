# SPDX-License-Identifier: MIT
# Sourced by the scripts that run builds of several instruction-set levels:
# which levels this processor can run, from the flags in /proc/cpuinfo. The
# library itself never asks.
#   kvrn_missing_flags LEVEL   prints the flags LEVEL needs that the processor lacks
#   kvrn_runnable_levels       prints baseline and each higher level it runs

# The flags (as /proc/cpuinfo names them) of each level, after the x86-64
# psABI's definitions; each level includes the ones below it.
declare -A kvrn_level_needs=(
  [x86-64-v2]="cx16 lahf_lm popcnt sse4_1 sse4_2 ssse3"
  [x86-64-v3]="avx avx2 bmi1 bmi2 f16c fma abm movbe xsave"
  [x86-64-v4]="avx512f avx512bw avx512cd avx512dq avx512vl"
)
declare -A kvrn_level_below=([x86-64-v3]=x86-64-v2 [x86-64-v4]=x86-64-v3)
declare -A kvrn_cpu_flags=()
for kvrn_flag in $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2); do kvrn_cpu_flags[$kvrn_flag]=1; done
unset kvrn_flag

kvrn_missing_flags() {
  local level=$1 missing=() flag
  while [ -n "$level" ]; do
    for flag in ${kvrn_level_needs[$level]:-}; do
      [ -n "${kvrn_cpu_flags[$flag]:-}" ] || missing+=("$flag")
    done
    level=${kvrn_level_below[$level]:-}
  done
  echo "${missing[*]}"
}

kvrn_runnable_levels() {
  local level
  echo baseline
  [ "$(uname -m)" = x86_64 ] || return 0
  for level in x86-64-v3 x86-64-v4; do
    [ -n "$(kvrn_missing_flags "$level")" ] || echo "$level"
  done
}
