#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the benchmarks' JSON output into a chart and a table of ratios.

Each JSON file is Google Benchmark's --benchmark_out of one program at one
instruction-set level, named <level>-<program>.json (tools/bench.sh writes
them). Every effect below is its time divided by its peer's (or floor's) time
in the same run; the chart has one bar per effect and build, on a log scale,
with the peer at 1 and the goal at 0.7, drawn with gnuplot. The table, in
Markdown, goes to standard output.

  tools/chart.py --output docs/benchmarks.png build-bench/*.json
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

LEVELS = ["baseline", "x86-64-v3", "x86-64-v4"]
HD = "1920x1080"
UHD = "3840x2160"
SOLID = "peer:pixman-over-solid"
A8 = "peer:pixman-over-a8-mask"
GAUSS = "peer:opencv-GaussianBlur3x3"
CUBIC = "peer:opencv-cubic"
AREA = "peer:opencv-area"
NARROW_FLOOR = "floor:from-640x480"
RMW = "floor:read-modify-write"
TWO_RUNS = "floor:read-two-write-one"
MEMCPY = "floor:memcpy"

# (label, group, subject, reference, size); a reference "group/subject" is
# another group's subject of the same size.
EFFECTS = [
    ("fill", "fill", "DrawSemiTrans_subNormal", SOLID, HD),
    ("fill MMX", "fill", "DrawSemiTrans_subMMX", SOLID, HD),
    ("FeedIn", "fade", "FeedInNormal", SOLID, HD),
    ("FeedIn MMX", "fade", "FeedInMMX", SOLID, HD),
    ("FeedOut", "fade", "FeedOutNormal", SOLID, HD),
    ("FeedOut MMX", "fade", "FeedOutMMX", SOLID, HD),
    ("masked", "masked-fill", "DrawSemiTransMJump_subNormal", A8, HD),
    ("masked MMX", "masked-fill", "DrawSemiTransMJump_subMMX", A8, HD),
    ("masked, random, marked only", "masked-fill-random",
     "DrawSemiTransMJump_subNormal:marked-only", A8, HD),
    ("masked MMX, random, marked only", "masked-fill-random",
     "DrawSemiTransMJump_subMMX:marked-only", A8, HD),
    ("masked, random / uniform", "masked-fill-random",
     "DrawSemiTransMJump_subNormal:marked-only",
     "masked-fill-uniform/DrawSemiTransMJump_subNormal:marked-only", HD),
    ("masked MMX, random / uniform", "masked-fill-random",
     "DrawSemiTransMJump_subMMX:marked-only",
     "masked-fill-uniform/DrawSemiTransMJump_subMMX:marked-only", HD),
    ("blur 1/2.55", "blur", "BokashiBitmap", GAUSS, HD),
    ("blur 0.9", "blur", "BokashiBitmap@0.9", GAUSS, HD),
    # At 3840 x 2160 memory bounds the fills and fades: each against the pass
    # that moves its bytes (FeedInMMX reads its source and streams its
    # destination, as memcpy does).
    ("fill 4K", "fill", "DrawSemiTrans_subNormal", RMW, UHD),
    ("fill MMX 4K", "fill", "DrawSemiTrans_subMMX", RMW, UHD),
    ("FeedIn 4K", "fade", "FeedInNormal", TWO_RUNS, UHD),
    ("FeedIn MMX 4K", "fade", "FeedInMMX", MEMCPY, UHD),
    ("FeedOut 4K", "fade", "FeedOutNormal", RMW, UHD),
    ("FeedOut MMX 4K", "fade", "FeedOutMMX", RMW, UHD),
    ("fill 4K, peer", "fill", "DrawSemiTrans_subNormal", SOLID, UHD),
    ("masked 4K", "masked-fill", "DrawSemiTransMJump_subNormal", A8, UHD),
    ("masked MMX 4K", "masked-fill", "DrawSemiTransMJump_subMMX", A8, UHD),
    ("blur 1/2.55 4K", "blur", "BokashiBitmap", GAUSS, UHD),
    ("blur 0.9 4K", "blur", "BokashiBitmap@0.9", GAUSS, UHD),
    ("OrgStretchBlt 3x up", "enlarge", "OrgStretchBlt", CUBIC, "640x360-1920x1080"),
    ("OrgStretchBlt2 3x up", "enlarge", "OrgStretchBlt2", CUBIC, "640x360-1920x1080"),
    ("OrgStretchBlt 3x down", "reduce", "OrgStretchBlt", CUBIC, "1920x1080-640x360"),
    ("OrgStretchBlt2 3x down", "reduce", "OrgStretchBlt2", CUBIC, "1920x1080-640x360"),
    ("halftone 3x down", "reduce", "halftone", AREA, "1920x1080-640x360"),
    ("halftone 1:2 down", "halve-height", "halftone", AREA, "1920x1080-1920x540"),
    ("halftone to 641x361", "reduce-odd", "halftone", AREA, "1920x1080-641x361"),
    ("OrgStretchBlt 1x1 to 4096", "narrow-OrgStretchBlt", "from-1x1", NARROW_FLOOR, "to-4096x4096"),
    ("OrgStretchBlt2 1x1 to 4096", "narrow-OrgStretchBlt2", "from-1x1", NARROW_FLOOR, "to-4096x4096"),
    ("OrgStretchBlt 8 wide to 4096", "narrow-OrgStretchBlt", "from-8x480", NARROW_FLOOR, "to-4096x4096"),
    ("OrgStretchBlt2 8 wide to 4096", "narrow-OrgStretchBlt2", "from-8x480", NARROW_FLOOR, "to-4096x4096"),
]

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def level_of(path):
    name = os.path.basename(path)
    for level in sorted(LEVELS, key=len, reverse=True):
        if name.startswith(level + "-"):
            return level
    sys.exit(f"chart: {path}: the file name does not start with a level ({', '.join(LEVELS)})")


def read_times(paths):
    """{level: {name: seconds}} from the iterations of every file."""
    times = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        level = times.setdefault(level_of(path), {})
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            name = run["name"].split("/real_time")[0]
            level[name] = run["real_time"] * UNIT[run.get("time_unit", "ns")]
    return times


def ratio(times, group, subject, reference, size):
    mine = times.get(f"{group}/{subject}/{size}")
    if "/" not in reference:
        reference = f"{group}/{reference}"
    theirs = times.get(f"{reference}/{size}")
    return mine / theirs if mine and theirs else None


def reference_label(reference, size):
    if reference == NARROW_FLOOR:
        return "same export from 640x480"
    if "/" in reference:
        return "the same on a uniform mask, marked only"
    return reference.split(":", 1)[1] + ("" if size == HD else f", {size}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True, help="the PNG to write")
    parser.add_argument("json", nargs="+")
    args = parser.parse_args()
    times = read_times(args.json)
    levels = [level for level in LEVELS if level in times]
    rows = []
    for label, group, subject, reference, size in EFFECTS:
        ratios = [ratio(times[level], group, subject, reference, size) for level in levels]
        if any(r is not None for r in ratios):
            rows.append((label, reference_label(reference, size), ratios))
    if not rows:
        sys.exit("chart: none of the effects was measured")

    print("| effect | against | " + " | ".join(levels) + " |")
    print("|---|---|" + "---|" * len(levels))
    for label, against, ratios in rows:
        cells = ["" if r is None else f"{r:.2f}" for r in ratios]
        print(f"| {label} | {against} | " + " | ".join(cells) + " |")

    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "ratios.dat")
        with open(data, "w") as f:
            for label, _, ratios in rows:
                values = ["-" if r is None else f"{r:.4f}" for r in ratios]
                f.write('"' + label + '" ' + " ".join(values) + "\n")
        highest = max(r for _, _, ratios in rows for r in ratios if r is not None)
        top = 10 ** math.ceil(math.log10(max(highest * 1.2, 2.0)))
        plots = ", ".join(
            f"'{data}' using {i + 2}:xtic(1) title '{level}'" for i, level in enumerate(levels))
        script = f"""
set terminal pngcairo size 1600,800 font ',10'
set output '{args.output}'
set title 'Time of each effect / time of its peer in the same run, one thread (4K fills and fades: / the pass that moves the same bytes; narrow sources: / the same export from 640x480; random / uniform: the same mask fill on either mask); below 1 is faster'
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [0.1:{top}]
set ytics (0.1, 0.2, 0.3, 0.5, 0.7, 1, 1.5, 2, 3, 5, 10, 20, 50, 100)
set grid ytics
set xtics rotate by -40 left
set bmargin 12
set key top left
set arrow from graph 0, first 1 to graph 1, first 1 nohead lw 2 lc rgb 'black'
set arrow from graph 0, first 0.7 to graph 1, first 0.7 nohead dt 2 lw 1.5 lc rgb '#208020'
set label 'peer' at graph 1, first 1 offset 0.5, 0
set label 'goal 0.7' at graph 1, first 0.7 offset 0.5, 0 tc rgb '#208020'
set rmargin 16
plot {plots}
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


if __name__ == "__main__":
    main()
