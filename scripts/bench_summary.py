#!/usr/bin/env python3
"""The closing table of `make bench`: every goal, the figure reached, its baseline, the ratio, met or missed.

  bench_summary.py GOALS_TSV RESULTS_DIR [PROGRAM]
With PROGRAM, only that program's goals (its table, printed after its run). RESULTS_DIR holds <program>.json (Google Benchmark's JSON output) and *.txt (the output of every program and
script, whose "goal | row | figure | baseline | ratio | goal | verdict" lines are taken as they are).
"""
import glob
import json
import os
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_runs(results):
    runs = {}
    for path in glob.glob(os.path.join(results, "*.json")):
        program = os.path.splitext(os.path.basename(path))[0]
        try:
            data = json.load(open(path))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" and b.get("aggregate_name") != "median":
                continue
            runs[(program, b.get("run_name", b["name"]))] = b
    return runs


def nanoseconds(run, per):
    """One figure in nanoseconds: per iteration divided by `per`, or per item."""
    if per == "items":
        rate = run.get("items_per_second")
        return 1e9 / rate if rate else None
    return run["real_time"] * UNIT_NS[run.get("time_unit", "ns")] / float(per)


def show_ns(ns):
    if ns >= 1e6:
        return "%.1f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.2f us" % (ns / 1e3)
    return "%.1f ns" % ns


def check(value, goal):
    m = re.match(r"\s*(<=|>=)\s*([0-9.]+)\s*(x|ns|us|ms|s|/s)?\s*$", goal)
    op, limit, unit = m.group(1), float(m.group(2)), m.group(3) or "x"
    if unit in UNIT_NS:
        limit *= UNIT_NS[unit]
    return value <= limit if op == "<=" else value >= limit


def print_table(rows):
    header = ("goal", "figure", "baseline", "ratio", "goal", "verdict")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(6)]
    for r in [header, tuple("-" * w for w in widths)] + rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")


def main():
    goals_path, results = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else None
    runs = load_runs(results)
    rows = []
    for line in open(goals_path):
        if line.startswith("#") or not line.strip():
            continue
        row, program, figure, per, baseline, base_per, goal = line.rstrip("\n").split("\t")
        if only and program != only:
            continue
        run = runs.get((program, figure))
        if run is None:
            rows.append((row, "-", "-", "-", goal, "no figure (%s %s not run)" % (program, figure)))
            continue
        ours = nanoseconds(run, per)
        if goal == "-":  # a figure reported without a goal
            rows.append((row, show_ns(ours), "-", "-", "-", "reported"))
            continue
        if baseline == "-":
            rows.append((row, show_ns(ours), "-", "-", goal, "met" if check(ours, goal) else "MISSED"))
            continue
        base_run = runs.get((program, baseline))
        if base_run is None:
            rows.append((row, show_ns(ours), "-", "-", goal, "no baseline (%s)" % baseline))
            continue
        base = nanoseconds(base_run, base_per)
        ratio = ours / base
        rows.append((row, show_ns(ours), show_ns(base), "%.2fx" % ratio, goal, "met" if check(ratio, goal) else "MISSED"))
    if only:
        if rows:
            print()
            print_table(rows)
        return
    for path in sorted(glob.glob(os.path.join(results, "*.txt"))):
        for line in open(path, errors="replace"):
            if line.startswith("goal |"):
                cells = [c.strip() for c in line.split("|")[1:]]
                if len(cells) >= 6:
                    rows.append(tuple(cells[:6]))
    print()
    print("Summary of every goal")
    print_table(rows)
    met = sum(1 for r in rows if r[5] == "met")
    print("%d of %d goals met" % (met, sum(1 for r in rows if r[5] != "reported")))


if __name__ == "__main__":
    main()
