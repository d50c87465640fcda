#!/usr/bin/env python3
"""Whole-program comparison of lexomat with the tools a user would pick instead.

For every workload it first checks that each tool finds the same words with the same counts as
lexomat (the awk and Python peers also in the same first-appearance order; tr | sort | uniq -c
as a set), then times all tools interleaved, several rounds, each round in a rotated order, and
prints a Markdown table per workload: the median wall time, the median of the per-round ratios
lexomat / tool (below 1: lexomat is faster), and the peak memory (max RSS, measured by
/usr/bin/time in one run of its own; for a pipeline, its largest process). Last come two tables
of all workloads side by side: the ratios (the table that bench/README.md shows) and
the peak memory.

Peers, all with LC_ALL=C, so that every byte is one character:
  mawk, gawk     an associative array and a first-appearance list; FS is the separator class
                 [\\001-,.-@]+ (0x01-0x2C and 0x2E-0x40), so a word is a run of '-' and bytes
                 from 0x41 up, exactly as for lexomat.
  tr+sort+uniq   tr -cs '\\055\\101-\\377' '\\n' | sort | uniq -c (sorted, not in text order).
  python         collections.Counter over the lines, separators translated to spaces (the
                 interpreter running this script, not a shell shim).
  wc -w, cat     floors: they read the same bytes but do not do the job; not checked.

Usage: compare.py [LEXOMAT] [WORKDIR] [--runs N] [--workloads NAME ...] [--no-install]
LEXOMAT defaults to build/lexomat, WORKDIR to /tmp/lexomat-bench; missing workloads are
generated there with gen_workload.py. gawk is installed with apt-get when missing (and we are
root), else its rows are skipped with a note.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GNU_TIME = "/usr/bin/time"
HERE = os.path.dirname(os.path.abspath(__file__))
WORKLOADS = ["small", "natural", "natural-large", "separators", "worst"]
ENV = dict(os.environ, LC_ALL="C")
ENV.pop("LANG", None)
ENV.pop("LANGUAGE", None)

AWK_PROGRAM = r"""BEGIN { FS = "[\001-,.-@]+" }
{ for (i = 1; i <= NF; i++) if ($i != "") { if (!($i in c)) o[++n] = $i; c[$i]++ } }
END { for (k = 1; k <= n; k++) print o[k], c[o[k]] }"""

PY_PROGRAM = r"""import collections, sys
sep = bytes(b for b in range(0x41) if b != 0x2D)
table = bytes.maketrans(sep, b" " * len(sep))
counts = collections.Counter()
with open(sys.argv[1], "rb") as f:
    for line in f:
        counts.update(line.translate(table).split())
out = sys.stdout.buffer
for word, n in counts.items():
    out.write(b"%s %d\n" % (word, n))
"""


def tools(lexomat, have_gawk):
    """name -> (argv builder taking the file, kind of check)."""
    t = {
        "lexomat": (lambda f: [lexomat, f], "ordered"),
        "mawk": (lambda f: ["mawk", AWK_PROGRAM, f], "ordered"),
    }
    if have_gawk:
        t["gawk"] = (lambda f: ["gawk", AWK_PROGRAM, f], "ordered")
    t["tr+sort+uniq"] = (
        lambda f: ["sh", "-c", "tr -cs '\\055\\101-\\377' '\\n' < \"$1\" | sort | uniq -c",
                   "sh", f],
        "set",
    )
    t["python Counter"] = (lambda f: [sys.executable, "-c", PY_PROGRAM, f], "ordered")
    t["wc -w"] = (lambda f: ["wc", "-w", f], None)
    t["cat"] = (lambda f: ["cat", f], None)
    return t


def parse_lexomat(out):
    rows = []
    for line in out.split(b"\n")[1:]:
        m = re.fullmatch(rb'(\d+);"(.*)";(-?\d+);(-?\d+)', line)
        if m:
            rows.append((m.group(2), int(m.group(3))))
    return rows


def parse_pairs(out):
    rows = []
    for line in out.split(b"\n"):
        if line:
            word, _, n = line.rpartition(b" ")
            rows.append((word, int(n)))
    return rows


def parse_uniq(out):
    rows = []
    for line in out.split(b"\n"):
        parts = line.split(None, 1)
        if len(parts) == 2:  # the empty word (a leading separator) has no second part
            rows.append((parts[1], int(parts[0])))
    return rows


PARSERS = {"lexomat": parse_lexomat, "tr+sort+uniq": parse_uniq}


def run_once(argv, capture=False):
    """Runs argv; returns (seconds, max RSS in KiB, exit code, stdout or None)."""
    out = subprocess.PIPE if capture else subprocess.DEVNULL
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                         env=ENV)
    data = p.stdout.read() if capture else None
    # wait4 gives the child's own resource use: its max RSS is the largest of the child and of
    # the descendants it waited for (for a pipeline: the largest stage, not the sum).
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if capture:
        p.stdout.close()
    return elapsed, usage.ru_maxrss, p.returncode, data


def ensure_gawk(allow_install):
    if shutil.which("gawk"):
        return True, None
    if not allow_install:
        return False, "gawk is not installed (--no-install): its rows are left out"
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        return False, "gawk is not installed and cannot be (not root or no apt-get): left out"
    print("gawk missing: apt-get update && apt-get install -y gawk", file=sys.stderr)
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = (subprocess.run(["apt-get", "update"], **quiet).returncode == 0 and
          subprocess.run(["apt-get", "install", "-y", "gawk"], **quiet,
                         env=dict(os.environ, DEBIAN_FRONTEND="noninteractive")).returncode == 0)
    if ok and shutil.which("gawk"):
        return True, "gawk was missing and has been installed with apt-get"
    return False, "gawk could not be installed: its rows are left out"


def check_workload(name, path, table):
    """Every checked tool must give lexomat's words and counts. Returns a list of failures."""
    failures = []
    results = {}
    for tool, (argv, kind) in table.items():
        if kind is None:
            continue
        _, _, rc, out = run_once(argv(path), capture=True)
        if rc != 0:
            failures.append(f"{name}: {tool} exited with {rc}")
            continue
        results[tool] = (PARSERS.get(tool, parse_pairs)(out), kind)
    if "lexomat" not in results:
        return failures + [f"{name}: no lexomat result to check against"]
    reference = results["lexomat"][0]
    if not reference:
        failures.append(f"{name}: lexomat listed no words")
    for tool, (rows, kind) in results.items():
        same = rows == reference if kind == "ordered" else dict(rows) == dict(reference)
        if not same:
            diff = set(rows) ^ set(reference)
            failures.append(f"{name}: {tool} differs from lexomat ({kind}); e.g. "
                            f"{sorted(diff)[:3] if diff else 'same pairs, other order'}")
    return failures


def peak_rss(argv):
    """Max RSS in KiB of one run of argv. GNU time reports it for its child; its own small RSS
    (what /bin/true shows) is the floor. Without it, wait4 on a direct child also counts this
    interpreter's RSS, which the child inherits until its exec."""
    if os.access(GNU_TIME, os.X_OK):
        with tempfile.NamedTemporaryFile("r") as f:
            run_once([GNU_TIME, "-f", "%M", "-o", f.name, *argv])
            return int(f.read().split()[-1])
    return run_once(argv)[1]


def time_workload(path, table, runs):
    names = list(table)
    times = {n: [] for n in names}
    run_once(["cat", path])  # into the page cache
    for r in range(runs):
        k = r % len(names)
        for n in names[k:] + names[:k]:  # rotated, so no tool always runs first or last
            times[n].append(run_once(table[n][0](path))[0])
    # Memory in runs of its own, so the timed runs carry no wrapper.
    rss = {n: peak_rss(table[n][0](path)) for n in names}
    return times, rss


def fmt_kib(k):
    return f"{k / 1024:.1f} MiB" if k >= 1024 else f"{k} KiB"


def ratios_of(times):
    """tool -> the median over the rounds of lexomat's time / the tool's time."""
    lex = times["lexomat"]
    return {n: statistics.median(a / b for a, b in zip(lex, ts)) for n, ts in times.items()}


def size_label(size):
    """A workload's size as the generator's round binary units: 4 KiB, 16 MiB."""
    return f"{round(size / 2**20)} MiB" if size >= 2**20 else f"{round(size / 1024)} KiB"


def combined(results, runs):
    """The workloads side by side: the ratios, then the peak memory. results holds
    (workload, size, times, rss) in order; a tool missing from a workload shows a dash."""
    tools_seen = []
    for _, _, times, _ in results:
        tools_seen += [n for n in times if n not in tools_seen]
    head = "| tool | " + " | ".join(f"{w} ({size_label(size)})" for w, size, _, _ in results) + " |"
    rule = "|---|" + "---:|" * len(results)
    ratios = [ratios_of(times) for _, _, times, _ in results]
    lines = [f"lexomat / tool, median of {runs} interleaved rounds (below 1: lexomat is faster):",
             "", head, rule]
    for n in tools_seen:
        lines.append(f"| {n} | " + " | ".join(f"{r[n]:.2f}" if n in r else "-" for r in ratios)
                     + " |")
    lines += ["", "Peak RSS:", "", "| tool | " + " | ".join(w for w, _, _, _ in results) + " |",
              rule]
    for n in tools_seen:
        lines.append(f"| {n} | " + " | ".join(fmt_kib(rss[n]) if n in rss else "-"
                                               for _, _, _, rss in results) + " |")
    return "\n".join(lines)


def report(name, stats, times, rss, runs):
    size = stats.get("bytes", 0)
    lines = [f"### {name}: {size / 1e6:.2f} MB, {stats.get('words', 0):,} words, "
             f"{stats.get('empty_words', 0):,} empty words, {stats.get('distinct', 0)} distinct, "
             f"{runs} runs each", "",
             "| tool | median time | lexomat / tool | peak RSS |",
             "|---|---:|---:|---:|"]
    ratios = ratios_of(times)
    for n, ts in times.items():
        lines.append(f"| {n} | {statistics.median(ts) * 1e3:.1f} ms | {ratios[n]:.2f} | "
                     f"{fmt_kib(rss[n])} |")
    peers = [n for n in times if n not in ("lexomat", "wc -w", "cat")]
    if peers:
        # The fastest peer is the one lexomat gains least on, round by round: the highest
        # median ratio. Two peers close in median time may rank the other way by time alone.
        best = max(peers, key=lambda n: ratios[n])
        lines += ["", f"Fastest peer: {best}; lexomat is {1 / ratios[best]:.2f}x as fast "
                      f"(lexomat / {best} = {ratios[best]:.2f}, the highest ratio of any peer)."]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("lexomat", nargs="?", default="build/lexomat")
    ap.add_argument("workdir", nargs="?", default="/tmp/lexomat-bench")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--workloads", nargs="*", default=WORKLOADS, choices=WORKLOADS)
    ap.add_argument("--no-install", action="store_true", help="never install gawk")
    args = ap.parse_args()

    lexomat = os.path.abspath(args.lexomat)
    if not os.access(lexomat, os.X_OK):
        sys.exit(f"no lexomat binary at {lexomat}: build it first, or pass its path")
    missing = [w for w in args.workloads
               if not os.path.exists(os.path.join(args.workdir, w + ".txt"))]
    if missing:
        print(f"generating {', '.join(missing)} in {args.workdir}", file=sys.stderr)
        subprocess.run([sys.executable, os.path.join(HERE, "gen_workload.py"),
                        "--out", args.workdir, "--only", *missing], check=True)
    manifest = {}
    manifest_path = os.path.join(args.workdir, "manifest.json")
    if os.path.exists(manifest_path):
        with open(manifest_path) as f:
            manifest = json.load(f)

    have_gawk, note = ensure_gawk(not args.no_install)
    table = tools(lexomat, have_gawk)
    notes = [note] if note else []
    versions = []
    for prog, flag in (("mawk", "-W version"), ("gawk", "--version")):
        if shutil.which(prog):
            out = subprocess.run([prog, *flag.split()], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL).stdout
            versions.append(out.splitlines()[0] if out else prog)

    failures = []
    for w in args.workloads:
        failures += check_workload(w, os.path.join(args.workdir, w + ".txt"), table)
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit("the tools disagree: no timing")
    print("All tools agree with lexomat on every workload (words and counts; awk and Python "
          "also in first-appearance order).\n")

    results = []
    for w in args.workloads:
        path = os.path.join(args.workdir, w + ".txt")
        stats = manifest.get(w, {"bytes": os.path.getsize(path)})
        times, rss = time_workload(path, table, args.runs)
        print(report(w, stats, times, rss, args.runs) + "\n", flush=True)
        results.append((w, stats.get("bytes", os.path.getsize(path)), times, rss))
    print(combined(results, args.runs) + "\n")
    if os.access(GNU_TIME, os.X_OK):
        notes.append(f"peak RSS by {GNU_TIME} -f %M, one extra run each; its floor (/bin/true) "
                     f"is {fmt_kib(peak_rss(['/bin/true']))}; a pipeline counts its largest stage")
    else:
        notes.append("peak RSS by wait4: no /usr/bin/time, so it includes this interpreter's "
                     "RSS inherited by the child until its exec")
    for n in notes:
        print(f"Note: {n}")
    if versions:
        print("Peers: " + "; ".join(versions))


if __name__ == "__main__":
    main()
