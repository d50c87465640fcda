#!/usr/bin/env python3
"""lexomat-all on 1, 2, 4 and 8 threads (--jobs) and with its default, on the huge workload.

The workload (gen_workload.py --huge, 1 GiB over 430,000 distinct words by default) is written
into WORKDIR when it is missing; it is never stored in the repository. Every configuration is
first run once and its listing compared with the one of --jobs=1 by size and SHA-256; any
difference stops the script before timing. Then the configurations run interleaved, in an order
rotated from round to round, output to /dev/null and the file in the page cache, each pinned to
the processors given (taskset -c, default 0-7). It prints a Markdown table: the median wall time,
the median over the rounds of the ratio to --jobs=1 (above 1: faster than one thread), with
--baseline the same ratio to that program (another build of lexomat-all, run without --jobs), and
the peak memory that /usr/bin/time -f %M reports for one extra run of each.

Usage: jobs.py LEXOMAT_ALL [--baseline PROGRAM] [--workdir DIR] [--size 1G] [--runs N]
               [--jobs 1 2 4 8] [--cpus 0-7]
"""

import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GNU_TIME = "/usr/bin/time"


def listing_digest(argv):
    """Runs argv once; returns the size and SHA-256 of its standard output and its exit code."""
    digest = hashlib.sha256()
    size = 0
    with subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as proc:
        for block in iter(lambda: proc.stdout.read(1 << 20), b""):
            digest.update(block)
            size += len(block)
    return size, digest.hexdigest(), proc.returncode


def wall(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(argv):
    if not os.path.exists(GNU_TIME):
        return None
    out = subprocess.run([GNU_TIME, "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(out.strip().splitlines()[-1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program", help="lexomat-all")
    ap.add_argument("--baseline", help="another lexomat-all, run without --jobs")
    ap.add_argument("--workdir", default="/tmp/lexomat-bench")
    ap.add_argument("--size", default="1G", help="size of the huge workload")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--jobs", type=int, nargs="*", default=[1, 2, 4, 8])
    ap.add_argument("--cpus", default="0-7", help="processors for taskset -c ('' : none)")
    args = ap.parse_args()

    path = os.path.join(args.workdir, "huge.txt")
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_workload.py"), "--out",
                        args.workdir, "--only", "huge", "--huge", args.size], check=True)
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    configs = [(f"--jobs={j}", [*pin, args.program, f"--jobs={j}", path]) for j in args.jobs]
    configs.append(("default jobs", [*pin, args.program, path]))
    if args.baseline:
        configs.append(("baseline", [*pin, args.baseline, path]))
    reference = configs[0][0]

    want = listing_digest(configs[0][1])
    for name, argv in configs[1:]:
        got = listing_digest(argv)
        if got != want:
            raise SystemExit(f"{name}: listing of {got[0]} bytes (exit {got[2]}), "
                             f"{reference}: {want[0]} bytes (exit {want[2]}): not the same")
    times = {name: [] for name, _ in configs}
    for r in range(args.runs):
        order = configs[r % len(configs):] + configs[:r % len(configs)]
        for name, argv in order:
            times[name].append(wall(argv))
    rss = {name: peak_kib(argv) for name, argv in configs}

    size_mib = os.path.getsize(path) / (1 << 20)
    print(f"{size_mib:.0f} MiB, {args.runs} rounds, taskset -c {args.cpus or '(none)'}; "
          f"ratio: the other's median time over this one's, round by round\n")
    head = f"| lexomat-all | median time | {reference} / this |"
    if args.baseline:
        head += " baseline / this |"
    print(head + " peak RSS |")
    print("|---|---:|---:|" + ("---:|" if args.baseline else "") + "---:|")
    for name, _ in configs:
        row = f"| {name} | {statistics.median(times[name]):.3f} s | " + \
            f"{statistics.median(a / b for a, b in zip(times[reference], times[name])):.2f} |"
        if args.baseline:
            row += f" {statistics.median(a / b for a, b in zip(times['baseline'], times[name])):.2f} |"
        row += f" {rss[name] / 1024:.1f} MiB |" if rss[name] is not None else " |"
        print(row)


if __name__ == "__main__":
    main()
