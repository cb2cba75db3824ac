#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares two runs of dll_bench, typically the DLL under Wine and the x86-64
# build: for every subject both ran, its time in the first run over its time
# in the second, each taken as a multiple of that run's multiply chain (which
# takes the same time in both builds).
#
#   KVRN_DLL_BENCH=1 bash tools/windows.sh > dll.txt
#   build/bench/dll/dll_bench > x86-64.txt
#   bench/dll/compare.sh dll.txt x86-64.txt
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 FIRST-RUN SECOND-RUN" >&2
  exit 2
fi
awk '
  $4 == "/" && $5 == "floor:multiply-chain" {
    key = sprintf("  %-12s %-11s %-40s", $1, $2, $3)
    if (FNR == NR) { first[key] = $6; order[++n] = key }
    else second[key] = $6
  }
  END {
    print "Time in the first run / time in the second, through each run'"'"'s multiply chain:"
    for (i = 1; i <= n; ++i)
      if (order[i] in second && second[order[i]] > 0)
        printf "%s %7.2f\n", order[i], first[order[i]] / second[order[i]]
  }' "$1" "$2"
