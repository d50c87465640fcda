#!/usr/bin/env python3
"""The functions of the library's interface: every declaration that the headers mark LEXOMAT_API.

    api_declarations.py INCLUDE-DIR     prints the functions' names, one a line, in header order

Used by the documentation test (every function has a page whose synopsis shows its declaration)
and by .ci/abi-check (the shared library exports exactly these functions). A mark that does not
stand before a function declaration this reader understands is an error, so that no function
of the interface is missed.
"""

import os
import re
import sys
from collections import namedtuple

# name: the function's name; text: the declaration without the mark, blanks squeezed
# ("int icreate_WSTR(WSTR **words);"); header: the header's file name.
Declaration = namedtuple("Declaration", "name text header")

COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
MARKED = re.compile(r"\bLEXOMAT_API\b\s*([^;{}()]*?\b(\w+)\s*\([^;{}()]*\)\s*;)")


def squeeze(text):
    """The text with every run of blanks and line breaks made one space, and none inside the
    parentheses' edges, so that two layouts of one declaration compare equal."""
    text = " ".join(text.split())
    return re.sub(r"\(\s+", "(", re.sub(r"\s+([),;])", r"\1", text))


def declarations(include_dir):
    """Every LEXOMAT_API declaration of the headers (*.h) in include_dir, in header order.
    Raises ValueError for a mark that stands before no function declaration."""
    found = []
    for header in sorted(f for f in os.listdir(include_dir) if f.endswith(".h")):
        with open(os.path.join(include_dir, header), encoding="utf-8") as f:
            code = DIRECTIVE.sub("", COMMENT.sub(" ", f.read()))
        marks = len(re.findall(r"\bLEXOMAT_API\b", code))
        here = [Declaration(m.group(2), squeeze(m.group(1)), header)
                for m in MARKED.finditer(code)]
        if len(here) != marks:
            raise ValueError(f"{header}: {marks} LEXOMAT_API marks, but only {len(here)} of them "
                             f"before a function declaration: {[d.name for d in here]}")
        found += here
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1].strip())
    try:
        names = [d.name for d in declarations(sys.argv[1])]
    except (OSError, ValueError) as e:
        sys.exit(f"api_declarations.py: {e}")
    if not names:
        sys.exit(f"api_declarations.py: no LEXOMAT_API declaration in {sys.argv[1]}")
    print("\n".join(names))


if __name__ == "__main__":
    main()
