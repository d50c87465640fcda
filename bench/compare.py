#!/usr/bin/env python3
"""Whole-program comparison of lexomat-all and lexomat with the tools a user would pick instead.

For every workload it first checks each tool against the generator's recount of the file (the
word rule applied by gen_workload.py, not by lexomat's code): the same words with the same
counts, in the same first-appearance order for the programs and the awk and Python peers, as a
set for tr | sort | uniq -c. On the workloads lexomat lists, lexomat-all must also write exactly
lexomat's listing, byte for byte; on the large-vocabulary workload lexomat must end with exit 4
and no listing, which the tables show as "exit 4". Any disagreement stops the script before
timing.

Then it times all tools interleaved, several rounds, each round in a rotated order, output to
/dev/null and the file in the page cache, and prints a Markdown table per workload: the median
wall time, the median of the per-round ratios tool / reference (above 1: the reference is
faster; the reference is lexomat-all, or lexomat without it), and the peak memory (max RSS,
measured by /usr/bin/time in one run of its own; for a pipeline, its largest process). Last
comes one row a workload: the reference's time, every other tool's ratio, the fastest peer (the
one with the lowest ratio), and the peak memory of the reference and of mawk.

Peers, all with LC_ALL=C, so that every byte is one character:
  mawk, gawk     an associative array and a first-appearance list; FS is the separator class
                 [\\001-,.-@]+ (0x01-0x2C and 0x2E-0x40), so a word is a run of '-' and bytes
                 from 0x41 up, exactly as for lexomat.
  tr+sort+uniq   tr -cs '\\055\\101-\\377' '\\n' | sort | uniq -c (sorted, not in text order).
  python         collections.Counter over the lines, separators translated to spaces (the
                 interpreter running this script, not a shell shim).
  wc -w, cat     floors: they read the same bytes but do not do the job; not checked.

Usage: compare.py [LEXOMAT] [WORKDIR] [--all LEXOMAT_ALL] [--runs N] [--workloads NAME ...]
                  [--no-install]
LEXOMAT defaults to build/lexomat, LEXOMAT_ALL to lexomat-all beside it (left out with a note
when missing), WORKDIR to bench-data beside LEXOMAT; missing workloads are generated there with
gen_workload.py. gawk is installed with apt-get when missing (and we are root), else its rows
are skipped with a note.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from gen_workload import LISTED, WORKLOADS, recount

GNU_TIME = "/usr/bin/time"
HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, LC_ALL="C")
ENV.pop("LANG", None)
ENV.pop("LANGUAGE", None)
EXIT_TABLE_FULL = 4  # lexomat's exit status when a text holds more distinct words than it can
FLOORS = ("wc -w", "cat")
PROGRAMS = ("lexomat-all", "lexomat")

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


def parse_listing(out):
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


def tools(lexomat, companion, have_gawk):
    """name -> (argv builder taking the file, parser of its output or None: not checked,
    True when its order is checked too)."""
    t = {}
    if companion:
        t["lexomat-all"] = (lambda f: [companion, f], parse_listing, True)
    t["lexomat"] = (lambda f: [lexomat, f], parse_listing, True)
    t["mawk"] = (lambda f: ["mawk", AWK_PROGRAM, f], parse_pairs, True)
    if have_gawk:
        t["gawk"] = (lambda f: ["gawk", AWK_PROGRAM, f], parse_pairs, True)
    t["tr+sort+uniq"] = (
        lambda f: ["sh", "-c", "tr -cs '\\055\\101-\\377' '\\n' < \"$1\" | sort | uniq -c",
                   "sh", f],
        parse_uniq, False)
    t["python Counter"] = (lambda f: [sys.executable, "-c", PY_PROGRAM, f], parse_pairs, True)
    t["wc -w"] = (lambda f: ["wc", "-w", f], None, False)
    t["cat"] = (lambda f: ["cat", f], None, False)
    return t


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
    """Every checked tool must give the recount's words and counts. Returns the failures and
    the recount's statistics."""
    stats, expected = recount(path)
    expected = list(expected.items())
    listed = name in LISTED
    failures = []
    outputs = {}
    for tool, (argv, parse, ordered) in table.items():
        if parse is None:
            continue
        _, _, rc, out = run_once(argv(path), capture=True)
        outputs[tool] = out
        if tool == "lexomat" and not listed:
            if rc != EXIT_TABLE_FULL or out:
                failures.append(f"{name}: lexomat exited with {rc} and wrote {len(out)} bytes, "
                                f"not exit {EXIT_TABLE_FULL} and no listing")
            continue
        if rc != 0:
            failures.append(f"{name}: {tool} exited with {rc}")
            continue
        rows = parse(out)
        if rows == expected or (not ordered and sorted(rows) == sorted(expected)):
            continue
        diff = sorted(set(rows) ^ set(expected))
        failures.append(f"{name}: {tool} differs from the recount"
                        f"{' (order checked)' if ordered else ''}; e.g. "
                        f"{diff[:3] if diff else 'same pairs, other order'}")
    if listed and "lexomat-all" in outputs and outputs["lexomat-all"] != outputs["lexomat"]:
        failures.append(f"{name}: lexomat-all's listing is not lexomat's, byte for byte")
    return failures, stats


def peak_rss(argv):
    """Max RSS in KiB of one run of argv. GNU time reports it for its child; its own small RSS
    (what /bin/true shows) is the floor. Without it, wait4 on a direct child also counts this
    interpreter's RSS, which the child inherits until its exec."""
    if os.access(GNU_TIME, os.X_OK):
        with tempfile.NamedTemporaryFile("r") as f:
            run_once([GNU_TIME, "-f", "%M", "-o", f.name, *argv])
            return int(f.read().split()[-1])
    return run_once(argv)[1]


def time_workload(path, table, names, runs):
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


def ratios_of(times, ref):
    """tool -> the median over the rounds of the tool's time / the reference's time."""
    if ref not in times:
        return {}
    return {n: statistics.median(a / b for a, b in zip(ts, times[ref]))
            for n, ts in times.items()}


def size_label(size):
    """A workload's size as the generator's round binary units: 4 KiB, 16 MiB."""
    return f"{round(size / 2**20)} MiB" if size >= 2**20 else f"{round(size / 1024)} KiB"


class Result:
    def __init__(self, name, stats, times, rss, ref):
        self.name, self.stats, self.times, self.rss = name, stats, times, rss
        self.ratios = ratios_of(times, ref)
        self.untimed = "" if name in LISTED else f"exit {EXIT_TABLE_FULL}"  # lexomat's cell

    def cell(self, tool, value):
        if tool == "lexomat" and self.untimed:
            return self.untimed
        return value(tool) if tool in self.times else "-"

    def fastest_peer(self):
        """The peer the reference gains least on, round by round: the lowest median ratio (two
        peers close in median time may rank the other way by time alone)."""
        peers = [n for n in self.times if n not in PROGRAMS + FLOORS]
        return min(peers, key=lambda n: self.ratios[n]) if peers and self.ratios else None


def report(r, ref, runs):
    s = r.stats
    lines = [f"### {r.name}: {s['bytes'] / 1e6:.2f} MB, {s['words']:,} words, "
             f"{s['empty_words']:,} empty words, {s['distinct']:,} distinct, {runs} runs each",
             "", f"| tool | median time | tool / {ref} | peak RSS |", "|---|---:|---:|---:|"]
    for n, ts in r.times.items():
        ratio = f"{r.ratios[n]:.2f}" if r.ratios else "-"
        lines.append(f"| {n} | {statistics.median(ts) * 1e3:.1f} ms | {ratio} | "
                     f"{fmt_kib(r.rss[n])} |")
    if r.untimed:
        lines.append(f"| lexomat | {r.untimed}: more distinct words than its table holds, "
                     f"not timed | | |")
    return "\n".join(lines)


def combined(results, ref, runs):
    """One row a workload: the reference's median time, every other tool's median ratio tool /
    reference, the fastest peer, and the peak memory of the reference and of mawk."""
    tools_seen = []
    for r in results:
        tools_seen += [n for n in r.times if n not in tools_seen and n != ref]
    if "lexomat" not in tools_seen and ref != "lexomat" and any(r.untimed for r in results):
        tools_seen.insert(0, "lexomat")
    lines = [f"{ref}'s median time, and tool / {ref}, the median of {runs} interleaved rounds "
             f"(above 1: {ref} is faster); peak RSS of {ref} and mawk:", "",
             "| workload | " + " | ".join([ref] + tools_seen) + " | fastest peer | peak RSS, "
             f"{ref} / mawk |", "|---|" + "---:|" * (len(tools_seen) + 1) + "---|---:|"]
    for r in results:
        peer = r.fastest_peer() or "-"
        cells = [f"{statistics.median(r.times[ref]) * 1e3:.1f} ms" if ref in r.times else "-"]
        cells += [r.cell(n, lambda t: f"{r.ratios[t]:.2f}" if r.ratios else "-")
                  for n in tools_seen]
        rss = " / ".join(fmt_kib(r.rss[n]) if n in r.rss else "-" for n in (ref, "mawk"))
        lines.append(f"| {r.name} ({size_label(r.stats['bytes'])}) | " + " | ".join(cells)
                     + f" | {peer} | {rss} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("lexomat", nargs="?", default="build/lexomat")
    ap.add_argument("workdir", nargs="?")
    ap.add_argument("--all", dest="companion", help="lexomat-all (default: beside LEXOMAT)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--workloads", nargs="*", default=WORKLOADS, choices=WORKLOADS)
    ap.add_argument("--no-install", action="store_true", help="never install gawk")
    args = ap.parse_args()

    lexomat = os.path.abspath(args.lexomat)
    if not os.access(lexomat, os.X_OK):
        sys.exit(f"no lexomat binary at {lexomat}: build it first, or pass its path")
    workdir = args.workdir or os.path.join(os.path.dirname(lexomat), "bench-data")
    companion = os.path.abspath(args.companion or os.path.join(os.path.dirname(lexomat),
                                                               "lexomat-all"))
    notes = []
    if not os.access(companion, os.X_OK):
        if args.companion:
            sys.exit(f"no lexomat-all binary at {companion}")
        notes.append(f"no lexomat-all beside lexomat: its rows are left out, lexomat is the "
                     f"reference")
        companion = None
    ref = "lexomat-all" if companion else "lexomat"
    missing = [w for w in args.workloads if not os.path.exists(os.path.join(workdir, w + ".txt"))]
    if missing:
        print(f"generating {', '.join(missing)} in {workdir}", file=sys.stderr)
        subprocess.run([sys.executable, os.path.join(HERE, "gen_workload.py"),
                        "--out", workdir, "--only", *missing], check=True)

    have_gawk, note = ensure_gawk(not args.no_install)
    notes += [note] if note else []
    table = tools(lexomat, companion, have_gawk)
    versions = []
    for prog, flag in (("mawk", "-W version"), ("gawk", "--version")):
        if shutil.which(prog):
            out = subprocess.run([prog, *flag.split()], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL).stdout
            versions.append(out.splitlines()[0] if out else prog)

    # sort spills large inputs to temporary files: into a folder of this run's own.
    scratch = tempfile.TemporaryDirectory(prefix="lexomat-compare-")
    ENV["TMPDIR"] = scratch.name
    failures, stats = [], {}
    for w in args.workloads:
        found, stats[w] = check_workload(w, os.path.join(workdir, w + ".txt"), table)
        failures += found
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit("the tools disagree: no timing")
    print("Every tool agrees with the recount on every workload (words and counts; the programs, "
          "awk and Python also in first-appearance order)"
          + ("; lexomat-all writes lexomat's listing wherever lexomat lists" if companion else "")
          + f"; lexomat ends with exit {EXIT_TABLE_FULL} where its table cannot hold the words.\n")

    results = []
    for w in args.workloads:
        path = os.path.join(workdir, w + ".txt")
        names = [n for n in table if n != "lexomat" or w in LISTED]
        times, rss = time_workload(path, table, names, args.runs)
        results.append(Result(w, stats[w], times, rss, ref))
        print(report(results[-1], ref, args.runs) + "\n", flush=True)
    print(combined(results, ref, args.runs) + "\n")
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
    scratch.cleanup()


if __name__ == "__main__":
    main()
