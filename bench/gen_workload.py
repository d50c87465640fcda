#!/usr/bin/env python3
"""Writes the benchmark workloads for lexomat, deterministically from a seed.

Every workload is one that lexomat completes with exit code 0: at most 499 distinct words, none
occurring more than 32767 times, every line shorter than 749 bytes (so no word is cut at a piece
boundary) and every word at most 29 characters (so truncation never matters and every peer tool
sees the same words). Each file is recounted after it is written, with the word rule of lexomat,
and the generator fails when a limit is broken.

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

Usage: gen_workload.py [--out DIR] [--seed N] [--small 4K] [--natural 1M] [--natural-large 16M]
                       [--separators 8M] [--worst 90M] [--worst-prefix P] [--only NAME ...]
A size of 0 skips that workload. A manifest.json with the numbers of every file goes beside them.
"""

import argparse
import json
import os
import random
import sys

MAX_DISTINCT = 499  # one below the table's 500, so a word after the last new one is still fine
MAX_FREQ = 32767
MAX_CHARS = 29
PIECE = 749  # bytes one read of lexomat takes at most, the line break included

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


def recount(path):
    """Counts the words of path the way lexomat does: pieces of at most 749 bytes, a zero byte
    ends a piece, separators as above, words cut to 29 characters. Returns the statistics, and
    the counts in first-appearance order."""
    counts = {}
    lines = words = empty = longest_line = longest_word = 0
    with open(path, "rb") as f:
        while True:
            piece = f.readline(PIECE)
            if not piece:
                break
            lines += 1
            longest_line = max(longest_line, len(piece))
            piece = piece.split(b"\0", 1)[0]
            toks = piece.translate(TO_SPACE).split()
            seps = len(piece) - len(piece.translate(None, SEPARATORS))
            calls = seps + (1 if piece and piece[-1] not in SEPARATORS else 0)
            empty += calls - len(toks)
            words += len(toks)
            for t in toks:
                longest_word = max(longest_word, len(t))
                t = t[:MAX_CHARS]
                counts[t] = counts.get(t, 0) + 1
    stats = {
        "bytes": os.path.getsize(path),
        "lines": lines,
        "words": words,
        "empty_words": empty,
        "distinct": len(counts),
        "max_freq": max(counts.values(), default=0),
        "longest_line": longest_line,
        "longest_word": longest_word,
    }
    return stats, counts


def check(name, stats):
    problems = []
    if stats["distinct"] > MAX_DISTINCT:
        problems.append(f"{stats['distinct']} distinct words")
    if stats["max_freq"] > MAX_FREQ:
        problems.append(f"a word occurs {stats['max_freq']} times")
    if stats["longest_line"] >= PIECE:
        problems.append(f"a line of {stats['longest_line']} bytes")
    if stats["longest_word"] > MAX_CHARS:
        problems.append(f"a word of {stats['longest_word']} bytes")
    if problems:
        raise SystemExit(f"{name}: lexomat would not finish cleanly: " + ", ".join(problems))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default="/tmp/lexomat-bench")
    ap.add_argument("--seed", type=int, default=20240605)
    ap.add_argument("--small", type=parse_size, default=parse_size("4K"))
    ap.add_argument("--natural", type=parse_size, default=parse_size("1M"))
    ap.add_argument("--natural-large", type=parse_size, default=parse_size("16M"))
    ap.add_argument("--separators", type=parse_size, default=parse_size("8M"))
    ap.add_argument("--worst", type=parse_size, default=parse_size("90M"))
    ap.add_argument("--worst-prefix", type=int, default=0,
                    help="letters every worst-case word starts with (defeats prefix filters)")
    ap.add_argument("--only", nargs="*", help="write only these workloads")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    plan = {
        "small": args.small,
        "natural": args.natural,
        "natural-large": args.natural_large,
        "separators": args.separators,
        "worst": args.worst,
    }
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
        else:
            vocab = natural_vocabulary(rng, 150 if name == "small" else MAX_DISTINCT)
            write_natural(path, rng, size, vocab, separator_heavy=(name == "separators"))
        stats, _ = recount(path)
        check(name, stats)
        stats.update(target=size, seed=args.seed)
        if name == "worst":
            stats["prefix"] = args.worst_prefix
        manifest[name] = stats
        print(f"{name:14s} {stats['bytes']:>11,d} B  {stats['words']:>10,d} words  "
              f"{stats['empty_words']:>10,d} empty  {stats['distinct']:3d} distinct  "
              f"max freq {stats['max_freq']:5d}", file=sys.stderr)
    with open(manifest_path, "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
