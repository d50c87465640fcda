#!/usr/bin/env python3
"""Writes the benchmark workloads for lexomat, deterministically from a seed.

The table limits come from the headers (INCLUDE/WSTR.h, INCLUDE/SIMPSCAN.h): WSTR_CAPACITY
distinct words, words of WSTR_WORD_SIZE - 1 characters, pieces of SCAN_LINE_BOUND - 1 bytes.
Every workload but large-vocabulary is one that lexomat lists (exit code 0): at most
WSTR_CAPACITY - 1 distinct words, none occurring more than 32767 times (a 16-bit frequency).
Every workload has its lines shorter than a piece (so no word is cut at a piece boundary) and
its words within the word size (so truncation never matters and every peer tool sees the same
words). Each file is recounted after it is written, with the word rule of lexomat, and the
generator fails when a limit is broken.

Workloads (sizes are targets; the result lands within a few per cent):

  small          a few KB of natural text: start-up dominates.
  natural        ~1 MB of natural text: a Zipf (s = 1) vocabulary of 499 pseudo-words, short
                 words frequent, some capitalised, hyphenated or UTF-8 words, commas and full
                 stops. At 1 MB the top word reaches ~28k occurrences; past ~1.2 MB the cap
                 below takes over.
  natural-large  the same vocabulary at a size where plain Zipf would break the frequency cap:
                 with 499 words the top word takes 1/H(499) = 14.7 % of all words, so plain Zipf
                 reaches 32767 at ~223k words (~1.2 MB of this text). Past that the head is capped at 32767
                 and the rest keeps its 1/k shape ("capped Zipf", filled like water); the most
                 such a vocabulary can hold is 499 * 32767 = 16.35 M words.
  separators     the natural vocabulary with runs of digits, punctuation and spaces between
                 words, so most scanner calls deliver an empty word.
  worst          the worst case for the linear lookup: 499 distinct words, all equally often,
                 in random order, so an average lookup scans ~250 slots. Words of 5 to 7 letters
                 (7 bytes a word with its separator) give the most lookups per byte that still
                 fit: 90 MiB (94.4 MB) / 7 bytes = 13.5 M words = 27.1 k per word, 17 % below
                 32767. (Words of 29 letters would give only ~6.3 k per word and a quarter of the
                 lookups per byte; 4-letter words would not fit 90 MiB at all: 37.8 k per word.)
                 The text is built of rounds; each round holds every word exactly once in a
                 random order, so all frequencies are equal by construction. The most this
                 holds is 32767 rounds of ~3.5 KB, ~108 MiB.
  large-vocabulary  ~100 MiB of Zipf-like text over 200,000 distinct words (--distinct) of 1 to
                 29 bytes, one in eight Cyrillic in UTF-8: 13.6 M words, the top word ~1 M
                 times. lexomat ends on it with exit 4 (its table is full); it is the workload
                 of programs without that limit. See write_large.
  sweep-100, sweep-100k, sweep-1M, sweep-4M  the vocabulary sweep: --sweep words (10 M) of 5
                 letters over 100, 100,000, 1 M and 4 M distinct words, each word equally often
                 in random order, so that the time a word shows what a larger vocabulary costs.
                 See write_sweep.
  huge           written only when its size is given (--huge 1G): the large vocabulary's kind
                 of text over 430,000 distinct words, the workload of lexomat-all's --jobs
                 (bench/jobs.py).

Usage: gen_workload.py [--out DIR] [--seed N] [--small 4K] [--natural 1M] [--natural-large 16M]
                       [--separators 8M] [--worst 90M] [--worst-prefix P]
                       [--large-vocabulary 100M] [--distinct N] [--sweep 10000000] [--huge 1G]
                       [--only NAME ...]
DIR defaults to build/bench-data. A size of 0 skips that workload. A manifest.json with the
numbers of every file goes beside them.
"""

import argparse
import array
import collections
import json
import os
import random
import re
import sys

INCLUDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "INCLUDE")


def header_constant(header, name):
    """The value of '#define NAME NUMBER' in INCLUDE/header."""
    with open(os.path.join(INCLUDE, header)) as f:
        m = re.search(rf"^#define {name} (\d+)", f.read(), re.M)
    if not m:
        raise SystemExit(f"no #define {name} in INCLUDE/{header}")
    return int(m.group(1))


CAPACITY = header_constant("WSTR.h", "WSTR_CAPACITY")  # distinct words a table holds
MAX_DISTINCT = CAPACITY - 1  # one below, so a word after the last new one is still fine
MAX_FREQ = 32767  # the largest 16-bit frequency
MAX_CHARS = header_constant("WSTR.h", "WSTR_WORD_SIZE") - 1  # the word field ends in a zero
PIECE = header_constant("SIMPSCAN.h", "SCAN_LINE_BOUND") - 1  # bytes one read takes at most

# The workloads lexomat lists (exit 0); on the others it ends with exit 4.
LISTED = ["small", "natural", "natural-large", "separators", "worst"]
# The vocabulary sweep's distinct words by name.
SWEEP = {"sweep-100": 100, "sweep-100k": 100_000, "sweep-1M": 1_000_000, "sweep-4M": 4_000_000}
WORKLOADS = LISTED + ["large-vocabulary"] + list(SWEEP)
HUGE_DISTINCT = 430000  # the distinct words of the huge workload

# Bytes that separate words: everything below 0x41 but the hyphen-minus (and the zero byte,
# which never appears here).
SEPARATORS = bytes(b for b in range(1, 0x41) if b != 0x2D)
TO_SPACE = bytes.maketrans(SEPARATORS, b" " * len(SEPARATORS))

CONSONANTS = "bcdfghklmnprstvwz"
VOWELS = "aeiou"
UTF8_WORDS = ["café", "naïve", "Zürich", "façade", "déjà", "smörgåsbord", "piñata", "jalapeño"]


def parse_size(text):
    text = text.strip().upper()
    scale = 1
    for suffix, mult in (("K", 1 << 10), ("M", 1 << 20), ("G", 1 << 30)):
        if text.endswith(suffix):
            text, scale = text[:-1], mult
            break
    return int(float(text) * scale)


def pseudo_word(rng, length):
    out = []
    while len(out) < length:
        out.append(rng.choice(CONSONANTS))
        out.append(rng.choice(VOWELS))
    return "".join(out[:length])


def natural_vocabulary(rng, size):
    """Distinct words by rank: frequent words short, rare words long (at most 14 letters)."""
    words, seen = [], set()
    fixed = {1: "the", 2: "of", 3: "and", 4: "a", 5: "to", 6: "in", 9: "I", 15: "The"}
    extras = iter(UTF8_WORDS)
    rank = 0
    while len(words) < size:
        rank += 1
        if rank in fixed:
            word = fixed[rank]
        elif rank % 37 == 0:
            word = next(extras, None) or pseudo_word(rng, 6)
        elif rank % 23 == 0:
            word = pseudo_word(rng, rng.randint(3, 6)) + "-" + pseudo_word(rng, rng.randint(3, 6))
        else:
            base = 2 + rank.bit_length() // 2
            word = pseudo_word(rng, max(2, min(14, base + rng.randint(-1, 2))))
            if rng.random() < 0.08:
                word = word.capitalize()
        if word not in seen and len(word.encode()) <= MAX_CHARS:
            seen.add(word)
            words.append(word)
    return [w.encode() for w in words]


def capped_zipf(total, ranks, cap=MAX_FREQ):
    """Integer counts, >= 1 each, summing to total, proportional to 1/k except where capped."""
    if total > ranks * cap:
        raise SystemExit(f"{total} words do not fit {ranks} words of at most {cap} each")
    weights = [1.0 / k for k in range(1, ranks + 1)]
    counts = [None] * ranks  # None: not capped yet
    while True:
        free = [i for i in range(ranks) if counts[i] is None]
        left = total - sum(c for c in counts if c is not None)
        wsum = sum(weights[i] for i in free)
        newly = [i for i in free if left * weights[i] / wsum >= cap]
        if not newly:
            break
        for i in newly:
            counts[i] = cap
    shares = {i: max(1.0, left * weights[i] / wsum) for i in free}
    for i in free:
        counts[i] = int(shares[i])
    # Hand out what rounding left over (or take back what the minimum of 1 added).
    diff = total - sum(counts)
    order = sorted(free, key=lambda i: shares[i] - int(shares[i]), reverse=True)
    step = 1 if diff > 0 else -1
    k = 0
    while diff != 0 and order:
        i = order[k % len(order)]
        if (step > 0 and counts[i] < cap) or (step < 0 and counts[i] > 1):
            counts[i] += step
            diff -= step
        k += 1
    return counts


def write_natural(path, rng, target, vocab, separator_heavy):
    """Zipf text over vocab, shuffled, about target bytes."""
    sep_cost = 4.5 if separator_heavy else 1.15  # mean separator bytes a word
    total = max(1, int(target / (7 + sep_cost)))
    for _ in range(4):  # refine the word count against the bytes it gives
        counts = capped_zipf(total, len(vocab))
        est = sum(c * (len(w) + sep_cost) for c, w in zip(counts, vocab))
        total = max(1, min(len(vocab) * MAX_FREQ, int(total * target / est)))
    counts = capped_zipf(total, len(vocab))
    tokens = [i for i, c in enumerate(counts) for _ in range(c)]
    rng.shuffle(tokens)
    # Separator bytes only: digits weigh most; brackets and '-' are word bytes and stay out.
    digits_punct = "0123456789" * 3 + ",.;:!?()/'\"#%&*+<=>@"
    with open(path, "wb") as out:
        pos = 0
        while pos < len(tokens):
            n = rng.randint(6, 14)
            chunk = tokens[pos : pos + n]
            pos += n
            parts = []
            if separator_heavy and rng.random() < 0.3:
                parts.append("".join(rng.choice(digits_punct) for _ in range(3)) + " ")
            for j, t in enumerate(chunk):
                parts.append(vocab[t].decode())
                if j + 1 < len(chunk):
                    if separator_heavy:
                        run = rng.randint(1, 7)
                        parts.append("".join(rng.choice(digits_punct + "  ") for _ in range(run)))
                    else:
                        r = rng.random()
                        parts.append(", " if r < 0.08 else (". " if r < 0.12 else " "))
            parts.append(".\n" if not separator_heavy else rng.choice([";\n", " 42.\n", "\n"]))
            line = "".join(parts).encode()
            out.write(line)


def write_worst(path, rng, target, prefix_len):
    """Rounds of all 499 words, each round in a random order; 5-7 letter words."""
    words, seen = [], set()
    prefix = pseudo_word(rng, prefix_len) if prefix_len else ""
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    while len(words) < MAX_DISTINCT:
        w = prefix + "".join(rng.choice(letters) for _ in range(rng.randint(5, 7)))
        if w not in seen and len(w) <= MAX_CHARS:
            seen.add(w)
            words.append(w.encode())
    round_bytes = sum(len(w) + 1 for w in words)
    rounds = max(1, round(target / round_bytes))
    if rounds > MAX_FREQ:
        raise SystemExit(f"worst: {rounds} rounds needed, at most {MAX_FREQ} fit "
                         f"(~{MAX_FREQ * round_bytes >> 20} MB)")
    # A few hundred rendered rounds, drawn at random: the same effect as shuffling every round,
    # and fast enough for 90 MB.
    blocks = []
    for _ in range(256):
        order = words[:]
        rng.shuffle(order)
        lines, k = [], 0
        while k < len(order):
            n = rng.randint(9, 14)
            lines.append(b" ".join(order[k : k + n]) + b"\n")
            k += n
        blocks.append(b"".join(lines))
    with open(path, "wb") as out:
        for _ in range(rounds):
            out.write(blocks[rng.randrange(len(blocks))])


# Syllables of the large vocabulary: Latin ones of one byte a letter, Cyrillic ones in UTF-8 of
# two bytes a letter (U+0430 to U+044F: bytes 0xD0 or 0xD1, then 0x80 to 0xBF, all word bytes).
LATIN_SYLLABLES = [(c + v).encode() for c in CONSONANTS for v in VOWELS]
CYRILLIC_SYLLABLES = [(c + v).encode() for c in "бвгджзклмнпрстфхцчшщ" for v in "аеиоуыэюя"]


def large_vocabulary(rng, size):
    """size distinct words by rank, 1 to MAX_CHARS bytes: frequent words short (the mean length
    grows with log2 of the rank, about 2 bytes at rank 1 and 12 at rank 200,000), one in 50 of
    20 bytes or more, 1 in 8 Cyrillic (UTF-8, two bytes a letter), 1 in 10 capitalised, 1 in 40
    of those of 7 bytes or more hyphenated."""
    words, seen = [], set()
    rank = 0
    while len(words) < size:
        rank += 1
        tries = 0
        while True:
            tries += 1
            length = 2 + 0.55 * rank.bit_length() + rng.uniform(-3, 3) + tries // 4
            if rng.random() < 0.02:
                length = rng.randint(20, MAX_CHARS)
            length = max(1, min(MAX_CHARS, int(length)))
            cyrillic = rng.random() < 0.125
            syllables = CYRILLIC_SYLLABLES if cyrillic else LATIN_SYLLABLES
            picks = rng.randbytes(length // 2 + 1)
            word = b"".join(syllables[b % len(syllables)] for b in picks)
            word = word[: 2 * (length // 2 or 1)] if cyrillic else word[:length]
            if rng.random() < 0.1:
                word = word.decode().capitalize().encode()
            if length >= 7 and rng.random() < 0.025:
                cut = rng.randint(2, len(word) - 3) & ~1  # even: whole Cyrillic letters
                word = word[:cut] + b"-" + word[cut:]
            if word not in seen and len(word) <= MAX_CHARS:
                break
        seen.add(word)
        words.append(word)
    return words


def write_large(path, rng, target, distinct):
    """Zipf-like (s = 1) text over a vocabulary of distinct words, about target bytes, in lines
    of 8 to 16 words. Drawing every word of 100 MiB one by one takes Python too long, so the text
    is built of lines: a pool of 2**18 lines (a quarter of what 100 MiB holds) whose words are
    drawn from a table of 2**22 slots in which each word holds slots in proportion to 1/rank (at
    least one), then the text's lines drawn from the pool at random, so a line comes about four
    times. Lines holding every word of the vocabulary once, in a random order, take the place of
    one line in so many, so every word comes at least once. Everything runs in C loops (map,
    join, slices), not word by word in Python."""
    vocab = large_vocabulary(rng, distinct)
    slots = 1 << 22
    if slots < distinct:
        raise SystemExit(f"large-vocabulary: at most {slots} distinct words")
    harmonic = sum(1.0 / k for k in range(1, distinct + 1))
    shares = [slots / (k * harmonic) for k in range(1, distinct + 1)]
    counts = [max(1, int(x)) for x in shares]
    left = slots - sum(counts)  # rounding left these over: the largest remainders take them
    for i in sorted(range(distinct), key=lambda i: int(shares[i]) - shares[i])[:left]:
        counts[i] += 1
    table = [w for w, c in zip(vocab, counts) for _ in range(c)]
    unit = next(code for code in "IL" if array.array(code).itemsize == 4)

    def draws(n, bits):  # n random numbers below 2**bits, the same on every machine
        a = array.array(unit, rng.randbytes(4 * n))
        if sys.byteorder == "big":
            a.byteswap()
        return map(((1 << bits) - 1).__and__, a)

    # The pool: words, each followed by a space (sometimes a comma or a full stop and a space),
    # a full stop and a line feed after every 8 to 16 words.
    pool_words = (1 << 18) * 13  # more than 2**18 lines of 12 words on average
    separators = [b" "] * 230 + [b", "] * 16 + [b". "] * 10
    seps = list(map(separators.__getitem__, rng.randbytes(pool_words)))
    pos = rng.randint(7, 15)
    while pos < pool_words:
        seps[pos] = b".\n"
        pos += rng.randint(8, 16)
    seps[-1] = b".\n"
    parts = [None] * (2 * pool_words)
    parts[0::2] = map(table.__getitem__, draws(pool_words, 22))
    parts[1::2] = seps
    pool = b"".join(parts).split(b"\n")[:-1]
    pool = pool[: 1 << 18]
    # The vocabulary's lines, and the text: lines from the pool, one in every stride the next
    # vocabulary line.
    first = vocab[:]
    rng.shuffle(first)
    own = [b" ".join(first[k : k + 12]) + b"." for k in range(0, len(first), 12)]
    mean_line = sum(map(len, pool)) / len(pool) + 1
    own_bytes = sum(map(len, own)) + len(own)
    total = len(own) + max(0, int((target - own_bytes) / mean_line))
    lines = list(map(pool.__getitem__, draws(total, 18)))
    stride = total // len(own)
    lines[0 : stride * len(own) : stride] = own
    with open(path, "wb") as out:
        for k in range(0, total, 1 << 16):
            out.write(b"\n".join(lines[k : k + (1 << 16)]) + b"\n")


def write_sweep(path, rng, words, distinct):
    """words words of 5 small letters, over distinct words, 12 a line: the text is the numbers
    0 to words - 1 shuffled, each standing for word number n % distinct, so every word comes
    words / distinct times (or once more) and the first appearances are spread over the text.
    Word number n is n * 7,919,111 mod 26**5 written in base 26: a bijection (the factor is
    prime to 26), so the words are distinct and their letters look random."""
    space = 26**5
    if distinct > space or distinct > words:
        raise SystemExit(f"sweep: {distinct} distinct words do not fit")
    letters = b"abcdefghijklmnopqrstuvwxyz"

    def spell(n):
        m = n * 7_919_111 % space
        out = bytearray(5)
        for k in range(5):
            m, out[k] = divmod(m, 26)
            out[k] = letters[out[k]]
        return bytes(out)

    vocab = list(map(spell, range(distinct)))
    order = list(range(words))
    rng.shuffle(order)
    text = list(map(vocab.__getitem__, map((distinct).__rmod__, order)))
    with open(path, "wb") as out:
        for k in range(0, words, 12 << 12):
            part = text[k : k + (12 << 12)]
            out.write(b"\n".join(b" ".join(part[j : j + 12]) for j in range(0, len(part), 12)))
            out.write(b"\n")


def recount(path):
    """Counts the words of path with lexomat's word rule, separators as above. It counts whole
    lines, which is what lexomat's pieces of PIECE bytes are as long as no line reaches PIECE
    bytes and no zero byte cuts one; check() fails the file when either happens, and when a word
    is longer than MAX_CHARS. Returns the statistics and the counts, in order of first
    appearance. A line that comes m times is split once: the lines of each multiplicity go
    through translate, split and Counter together, in C loops."""
    counts = collections.Counter()
    lines = words = calls = longest_line = longest_word = zeros = 0
    by_line = collections.Counter()  # distinct lines in order of first appearance, no line feed
    final = None  # the file's last byte
    with open(path, "rb") as f:
        rest = b""
        while True:
            block = f.read(1 << 23)
            if not block:
                break
            final = block[-1]
            lines_here = (rest + block).split(b"\n")
            rest = lines_here.pop()  # the line the next block goes on with
            by_line.update(lines_here)
    if final is not None:
        tail = final == ord("\n")
        if not tail:
            by_line.update([rest])
        by_times = collections.defaultdict(list)
        for line, m in by_line.items():
            by_times[m].append(line)
        for m, group in by_times.items():
            part = b"\n".join(group) + b"\n"
            lines += m * len(group)
            longest_line = max(longest_line, max(map(len, group)) + 1)
            zeros += m * part.count(b"\0")
            toks = part.translate(TO_SPACE).split()
            words += m * len(toks)
            longest_word = max(longest_word, max(map(len, toks), default=0))
            # One scanner call a separator byte (each line's line feed one of them).
            calls += m * (len(part) - len(part.translate(None, SEPARATORS)))
            here = collections.Counter(toks)
            if m > 1:
                here = collections.Counter({w: m * n for w, n in here.items()})
            counts.update(here)
        if not tail:  # the line feed put behind the last line is not in the file
            calls -= 1 if final in SEPARATORS else 0
        # Lines are counted in order of first appearance, so the words of the distinct lines in
        # that order give the words in theirs.
        order = dict.fromkeys(b"\n".join(by_line).translate(TO_SPACE).split())
        counts = {w: counts[w] for w in order}
    stats = {
        "bytes": os.path.getsize(path),
        "lines": lines,
        "words": words,
        "empty_words": calls - words,
        "distinct": len(counts),
        "max_freq": max(counts.values(), default=0),
        "longest_line": longest_line,
        "longest_word": longest_word,
        "zero_bytes": zeros,
    }
    return stats, counts


def check(name, stats, listed, distinct=None):
    """Fails unless every peer sees the words lexomat sees and, for a listed workload, lexomat
    lists the file (for the large vocabulary: that it ends with exit 4, its table full); a
    workload of the sweep must hold its distinct words exactly."""
    problems = []
    if distinct is not None:
        if stats["distinct"] != distinct:
            problems.append(f"{stats['distinct']} distinct words, not {distinct}")
    elif listed and stats["distinct"] > MAX_DISTINCT:
        problems.append(f"{stats['distinct']} distinct words")
    elif not listed and stats["distinct"] <= CAPACITY:
        problems.append(f"only {stats['distinct']} distinct words")
    if listed and distinct is None and stats["max_freq"] > MAX_FREQ:
        problems.append(f"a word occurs {stats['max_freq']} times")
    if stats["longest_line"] >= PIECE:
        problems.append(f"a line of {stats['longest_line']} bytes")
    if stats["longest_word"] > MAX_CHARS:
        problems.append(f"a word of {stats['longest_word']} bytes")
    if stats["zero_bytes"]:
        problems.append(f"{stats['zero_bytes']} zero bytes")
    if problems:
        raise SystemExit(f"{name}: not the workload planned: " + ", ".join(problems))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default="build/bench-data")
    ap.add_argument("--seed", type=int, default=20240605)
    ap.add_argument("--small", type=parse_size, default=parse_size("4K"))
    ap.add_argument("--natural", type=parse_size, default=parse_size("1M"))
    ap.add_argument("--natural-large", type=parse_size, default=parse_size("16M"))
    ap.add_argument("--separators", type=parse_size, default=parse_size("8M"))
    ap.add_argument("--worst", type=parse_size, default=parse_size("90M"))
    ap.add_argument("--large-vocabulary", type=parse_size, default=parse_size("100M"))
    ap.add_argument("--distinct", type=int, default=200000,
                    help="distinct words of the large-vocabulary workload")
    ap.add_argument("--sweep", type=parse_size, default=10_000_000,
                    help="words of each workload of the vocabulary sweep")
    ap.add_argument("--huge", type=parse_size, default=0,
                    help="size of the huge workload (default 0: not written)")
    ap.add_argument("--worst-prefix", type=int, default=0,
                    help="letters every worst-case word starts with (defeats prefix filters)")
    ap.add_argument("--only", nargs="*", help="write only these workloads")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    plan = {name: getattr(args, name.replace("-", "_")) for name in WORKLOADS + ["huge"]
            if name not in SWEEP}
    plan.update({name: args.sweep for name in SWEEP})
    manifest_path = os.path.join(args.out, "manifest.json")
    manifest = {}
    if os.path.exists(manifest_path):
        with open(manifest_path) as f:
            manifest = json.load(f)
    for name, size in plan.items():
        if size <= 0 or (args.only and name not in args.only):
            continue
        # One generator per workload, seeded from the seed and the name: each file is the same
        # whichever others are written.
        rng = random.Random(f"{args.seed}:{name}")
        path = os.path.join(args.out, name + ".txt")
        if name == "worst":
            write_worst(path, rng, size, args.worst_prefix)
        elif name == "large-vocabulary":
            write_large(path, rng, size, args.distinct)
        elif name in SWEEP:
            write_sweep(path, rng, size, SWEEP[name])
        elif name == "huge":
            write_large(path, rng, size, HUGE_DISTINCT)
        else:
            vocab = natural_vocabulary(rng, 150 if name == "small" else MAX_DISTINCT)
            write_natural(path, rng, size, vocab, separator_heavy=(name == "separators"))
        stats, _ = recount(path)
        check(name, stats, listed=name in LISTED, distinct=SWEEP.get(name))
        stats.update(target=size, seed=args.seed)
        if name == "worst":
            stats["prefix"] = args.worst_prefix
        manifest[name] = stats
        print(f"{name:16s} {stats['bytes']:>11,d} B  {stats['words']:>10,d} words  "
              f"{stats['empty_words']:>10,d} empty  {stats['distinct']:7,d} distinct  "
              f"max freq {stats['max_freq']:7,d}", file=sys.stderr)
    with open(manifest_path, "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
