#!/usr/bin/env python3
"""Reads a lexomat listing back and prints its rows, one a line: NUMBER, WORD, FREQ and STATUS
separated by tabs, the word decoded from the text's encoding and written as UTF-8.

    lexomat FILE | python3 read_listing.py [--encoding ENCODING]
    python3 read_listing.py [--encoding ENCODING] LISTING

ENCODING is the one the counted text was written in: utf-8 (the default), cp1251, cp866...
Bytes that do not decode are shown as U+FFFD. rows() gives the words as bytes, exactly as
counted, for a program that imports this file.
"""

import argparse
import codecs
import sys

HEADER = b'"NUMBER";"WORD";"FREQ";"STATUS"'


def rows(listing):
    """The rows of a listing (bytes) as (number, word, freq, status), the word as bytes.

    The listing is read as bytes and cut at line feeds alone: a word holds any byte from 0x80 up,
    0x85 among them (the second byte of the UTF-8 letter х, the ellipsis of code page 1251), which
    str.splitlines() would take for a line break (U+0085). A carriage return before the line feed
    (a listing written on Windows) is dropped; no word holds one, as the control characters
    below the space separate words. The word stands between the first and the last double quote of its row
    without any escaping, so the numbers are taken from the row's two ends.
    """
    lines = listing.split(b"\n")
    if lines[0].rstrip(b"\r") != HEADER:
        raise ValueError("line 1 is not the header of a lexomat listing")
    for number, line in enumerate(lines[1:], 2):
        line = line.rstrip(b"\r")
        if not line:
            continue  # the two empty lines at the end
        first, _, rest = line.partition(b";")
        quoted, _, status = rest.rpartition(b";")
        quoted, _, freq = quoted.rpartition(b";")
        if len(quoted) < 2 or quoted[:1] != b'"' or quoted[-1:] != b'"':
            raise ValueError(f"line {number} is not a row NUMBER;\"WORD\";FREQ;STATUS")
        try:
            yield int(first), quoted[1:-1], int(freq), int(status)
        except ValueError:
            raise ValueError(f"line {number}: NUMBER, FREQ and STATUS must be numbers") from None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("listing", nargs="?", help="the listing (default: standard input)")
    ap.add_argument("--encoding", default="utf-8", help="the text's encoding (default: utf-8)")
    args = ap.parse_args()
    try:
        codecs.lookup(args.encoding)
    except LookupError:
        ap.error(f"unknown encoding {args.encoding}")
    try:
        if args.listing:
            with open(args.listing, "rb") as f:
                listing = f.read()
        else:
            listing = sys.stdin.buffer.read()
        out = []
        for number, word, freq, status in rows(listing):
            # lexomat keeps at most 29 bytes of a word (its table's word field is 30 bytes with
            # the closing zero), and it counts bytes, not letters: in UTF-8 a Cyrillic letter is
            # two bytes, so a word of 15 or more such letters ends inside its 15th letter. The
            # cut letter, a lone first byte, decodes as U+FFFD.
            text = word.decode(args.encoding, errors="replace")
            out.append(f"{number}\t{text}\t{freq}\t{status}\n")
    except (OSError, ValueError) as e:
        sys.exit(f"read_listing.py: {e}")
    # Line feeds on every platform, and UTF-8 whatever the console's encoding.
    sys.stdout.buffer.write("".join(out).encode("utf-8"))


if __name__ == "__main__":
    main()
