#!/usr/bin/env python3
"""Times lexomat-all over the vocabulary sweep: the same number of words over 100, 100,000,
1 M and 4 M distinct words (gen_workload.py --only sweep-100 sweep-100k sweep-1M sweep-4M).

For each workload it prints the median wall time a word, its ratio to the time a word at the
smallest vocabulary, the peak resident memory of one run (as /usr/bin/time reports it) and the
bytes a distinct word above the smallest workload's peak. With --vs OTHER the second program
runs in turn with the first (A B A B ...), and the median of the ratios A/B pair by pair is
printed too. The listing goes to /dev/null; the run that measures the memory, first and not
timed, puts each file in the page cache.

Usage: sweep.py LEXOMAT_ALL [--vs OTHER] [--data DIR] [--runs N] [--taskset CPUS]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

NAMES = ["sweep-100", "sweep-100k", "sweep-1M", "sweep-4M"]


def run_once(command, path):
    """Wall seconds of one run of command on path."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        done = subprocess.run(command + [path], stdout=sink, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(command)} {path}: exit {done.returncode}")
    return wall


def peak_rss(command, path):
    """Peak resident bytes of one run, as /usr/bin/time reports it (a child of this Python
    would count the interpreter's own pages from before the exec)."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as sink:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command + [path],
                       stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1]) * 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program")
    ap.add_argument("--vs", help="a second program, timed in turn with the first")
    ap.add_argument("--data", default="build/bench-data")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--taskset", help="run the programs pinned to these processors (0-7)")
    args = ap.parse_args()

    with open(os.path.join(args.data, "manifest.json")) as f:
        manifest = json.load(f)
    prefix = ["taskset", "-c", args.taskset] if args.taskset else []
    programs = [prefix + [args.program]] + ([prefix + [args.vs]] if args.vs else [])
    rows = []
    for name in NAMES:
        if name not in manifest:
            raise SystemExit(f"no {name} in {args.data}: run gen_workload.py --only {name}")
        path = os.path.join(args.data, name + ".txt")
        words = manifest[name]["words"]
        walls = [[] for _ in programs]
        # The first run of each puts the file in the page cache and gives the peak memory.
        peaks = [peak_rss(command, path) for command in programs]
        for _ in range(args.runs):
            for p, command in enumerate(programs):
                walls[p].append(run_once(command, path))
        rows.append((name, manifest[name]["distinct"], words, walls, peaks))

    base = [statistics.median(rows[0][3][p]) / rows[0][2] for p in range(len(programs))]
    head = "| workload | distinct | ns a word | × at 100 | peak RSS | bytes a distinct word |"
    if args.vs:
        head += " ns a word, OTHER | × at 100, OTHER | A/B |"
    print(head)
    print("|" + "---|" * (head.count("|") - 1))
    for name, distinct, words, walls, peaks in rows:
        cells = []
        for p in range(len(programs)):
            per_word = statistics.median(walls[p]) / words
            if p == 0:
                extra = (peaks[0] - rows[0][4][0]) / distinct if distinct > rows[0][1] else None
                cells += [f"{per_word * 1e9:.1f}", f"{per_word / base[0]:.2f}",
                          f"{peaks[0] / (1 << 20):.1f} MiB",
                          f"{extra:.0f}" if extra is not None else "-"]
            else:
                cells += [f"{per_word * 1e9:.1f}", f"{per_word / base[p]:.2f}"]
        if args.vs:
            pairs = [a / b for a, b in zip(walls[0], walls[1])]
            cells.append(f"{statistics.median(pairs):.3f}")
        print(f"| {name} | {distinct:,} | " + " | ".join(cells) + " |")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
