"""The limits that the documents state, checked against the headers' constants.

Every number that README.md, the manual pages in doc/, packaging/windows/README.txt, the
packages' descriptions (packaging/packages.cmake) and the newest entry of the release notes
(NEWS.md; the older ones tell what their versions did) state for a limit must be the value that
INCLUDE/*.h gives it, so that a changed constant with stale prose fails the documentation test.
A limit is stated in one of the phrases of PHRASES, whatever its number; and a number that is
the value of a limit today must stand in one of them, or in a phrase of OTHER_NUMBERS that is
no limit: a new way of stating a limit is then seen, and gets its phrase here (or the document
points to lexomat(1) LIMITS instead).

check(source) returns the failures, each "FILE: MESSAGE", and the number of statements checked;
self_check(source, scratch) makes sure that a change of each limit's constant fails check.
"""

import os
import re
import shutil

# The documents and how each is read as prose.
DOCUMENTS = ["README.md", "packaging/windows/README.txt", "packaging/packages.cmake", "NEWS.md"]

HEADERS = ["WSTR.h", "SIMPSCAN.h"]
SHORT_MAX = {"short": 32767, "int": 2147483647}


def constants(source):
    """The limits by name, from the headers' #define lines and the type of WSTR's nFreq."""
    text = ""
    for header in HEADERS:
        text += open(os.path.join(source, "INCLUDE", header), encoding="utf-8").read()
    defined = {m.group(1): int(m.group(2), 0) for m in
               re.finditer(r"^#define (\w+) \(?(-?(?:0x[0-9A-Fa-f]+|\d+))\)?", text, re.M)}
    freq_type = re.search(r"^\s*(\w+) nFreq;", text, re.M).group(1)
    chars = defined["SCAN_WORD_SIZE"] - 1
    limits = {
        "table": defined["WSTR_CAPACITY"],             # distinct words in the table
        "word size": defined["SCAN_WORD_SIZE"],        # bytes of a word buffer
        "word": chars,                                 # characters of a word that count
        "two-byte letters": chars // 2,                # UTF-8 letters of two bytes that fit
        "two-byte word": chars * 2,                    # bytes of a word of two-byte letters
        "line bound": defined["SCAN_LINE_BOUND"],      # bytes of the line buffer
        "piece": defined["SCAN_LINE_BOUND"] - 1,       # bytes of a piece
        "frequency": SHORT_MAX[freq_type],             # the highest count of a word
        "short status": defined["WSTR_STATUS_SHORT"],  # status of a one-character word
    }
    if defined["WSTR_WORD_SIZE"] != defined["SCAN_WORD_SIZE"]:
        raise ValueError("WSTR_WORD_SIZE and SCAN_WORD_SIZE differ: the pages state one word size")
    return limits


N = r"(\d[\d,]*)"  # a number as the documents write it; an ordinal's suffix follows it

# (limit, offset, phrase): the phrase states the number limit + offset. The number is the
# phrase's group; the phrases are matched against the prose with its lines joined.
PHRASES = [
    ("table", 0, rf"(?<!\bat )(?<!\bof )(?<!\bwith )\b{N} distinct words?"),
    ("table", 0, rf"\b{N}th distinct\b"),
    ("table", 0, rf"\b(?:word after|occurrence of) (?:the|its) {N}th\b"),
    ("table", 0, rf"\bexactly {N}(?: distinct|,)"),
    ("table", 0, rf"\bholds {N} words"),
    ("table", 0, rf"\bonce {N} words are stored"),
    ("table", 0, rf"\bThe {N} words are the limit"),
    ("table", 0, rf"\bnumber, 1 to {N},"),
    ("table", 0, rf"\bcount of used entries \(0 to {N}\)"),
    ("table", 0, rf"\bWSTR_CAPACITY \({N}\)"),
    ("table", 0, rf"\btable of {N} empty entries"),
    ("table", 0, rf"\bcount is {N} or more"),
    ("table", 1, rf"\b{N}st distinct word"),
    ("word", 0, rf"\b{N} (?:word )?characters"),
    ("word", 0, rf"\bfirst {N}(?: bytes| characters| letters|;)"),
    ("word", 0, rf"\b{N} bytes\. A UTF-8"),
    ("word", 0, rf"\bcut after (?:its )?{N}(?:th)? bytes?"),
    ("word", 0, rf"\bholding {N};"),
    ("word", 0, rf"\bholds at most {N} characters"),
    ("word size", 0, rf"\bis {N}: a word holds"),
    ("word size", 0, rf"\b{N}-byte word buffers"),
    ("word size", 0, rf"\bc_ubyte \* {N}\)"),
    ("word size", 0, rf"\bSCAN_WORD_SIZE \({N}\)"),
    ("two-byte letters", 1, rf"\bword of {N} or more Cyrillic letters"),
    ("two-byte letters", 1, rf"\bcut inside its {N}th\."),
    ("two-byte letters", 0, rf"\bmore than {N} Russian letters"),
    ("two-byte word", 0, rf"\bletters \(up to {N} bytes\)"),
    ("piece", 0, rf"\bpieces of (?:at most )?{N} bytes"),
    ("piece", 0, rf"\b{N} bytes a line"),
    ("piece", 0, rf"\bat most {N} bytes and its zero"),
    ("piece", 0, rf"\bof exactly {N} bytes"),
    ("piece", 0, rf"\bpieces of {N} bytes"),
    ("piece", 0, rf"\bof {N} bytes, each scanned"),
    ("piece", 0, rf"\brange\(0, len\(line\), {N}\)"),
    ("piece", 0, rf"\bstart \+ {N}\]"),
    ("line bound", 0, rf"\b(?:after position|position has passed) {N}\b"),
    ("line bound", 0, rf"\bSCAN_LINE_BOUND \({N}\)"),
    ("line bound", 0, rf"\b(?:against 0 and|outside 0 to) {N}\b"),
    ("frequency", 0, rf"\b{N} (?:occurrences|times) (?:of )?a word"),
    ("frequency", 0, rf"\bcounted {N} times"),
    ("frequency", 0, rf"\boccurs, 1 to {N};"),
    ("frequency", 0, rf"\.\.{N};"),
    ("frequency", 1, rf"\b{N}th (?:occurrence|time)"),
    ("frequency", 1, rf"-{N}\.\."),
    ("short status", 0, rf"\b{N} for (?:every|any|a) (?:other )?one-character word"),
    ("short status", 0, rf"\({N}\) for any other"),
    ("short status", 0, rf"\bfrequency 1 and status {N}\b"),
    ("short status", 0, rf"\bone-letter words get status {N}\b"),
    ("short status", 0, rf"\band {N} in code page"),
    ("short status", 0, rf"\bSTATUS column is {N}"),
    ("short status", 0, rf"\bstatus of a word of one character \({N}\b"),
]

# Numbers that are no limit though they may equal one: rows of a listing, measured shares and
# sizes, counts measured, versions, an example's own figures. A phrase's number inside one of
# these is not checked either.
OTHER_NUMBERS = [
    r"\d+;\"[^\"]*\";\d+;\d+",       # a row of a listing
    r"\b\d+ to \d+ (?:%|KB)",         # measured shares, file sizes
    r"\b\d+(?:\.\d+)? ?(?:%|KB|MB|GB|kB|MiB|KiB|ms|ns|s)\b",
    r"\b\d{1,3}(?:,\d{3})+\b",         # counts measured, written with commas
    r"\d+\.\d+(?:\.\d+)?",            # versions and decimals
    r"version 3, holds \d+ distinct words",  # what lexomat-all lists of GPL-3
    r"\bits \d+th letter",              # where an example's word is cut
]


def roff_prose(text):
    """A page's text as prose: comments dropped, macros' arguments kept, escapes undone."""
    lines = []
    for line in text.split("\n"):
        if line.startswith('.\\"'):
            continue
        if line.startswith("."):
            words = line.split(None, 1)
            line = words[1] if len(words) > 1 else ""
            line = line.replace('"', " ")
        lines.append(line)
    prose = " ".join(lines)
    prose = re.sub(r"\\f[BIRP]|\\&|\\c", "", prose)
    for escape, plain in ((r"\-", "-"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\(bu", ""),
                          (r"\e", "\\"), (r"\(en", "-"), (r"\(em", "-")):
        prose = prose.replace(escape, plain)
    return prose


def cmake_prose(text):
    """The packages' descriptions: the strings set as CPACK_..._DESCRIPTION and the library's."""
    return " ".join(m.group(1) for m in
                    re.finditer(r'set\(\w*DESCRIPTION\w* "((?:[^"\\]|\\.)*)"', text, re.S))


def newest_entry(text):
    """The release notes' first "## " section: the version being made."""
    m = re.search(r"^## .*?(?=^## |\Z)", text, re.M | re.S)
    return m.group(0) if m else ""


def prose(path, text):
    if path.endswith("NEWS.md"):
        text = newest_entry(text)
    if path.endswith(".cmake"):
        text = cmake_prose(text)
    elif re.search(r"\.[1-9]$", path):
        text = roff_prose(text)
    else:
        text = text.replace("**", "").replace("`", "")
    return re.sub(r"\s+", " ", text)


def value(number):
    return int(number.replace(",", ""))


def check(source):
    limits = constants(source)
    watched = {v for v in limits.values()} | {limits[name] + offset
                                              for name, offset, _ in PHRASES}
    documents = DOCUMENTS + ["doc/" + page for page in sorted(os.listdir(os.path.join(source, "doc")))
                             if re.fullmatch(r".+\.[1-9]", page)]
    failures, stated = [], 0
    for document in documents:
        text = prose(document, open(os.path.join(source, document), encoding="utf-8").read())
        checked = set()  # the positions of the numbers a phrase or an exception accounts for
        for other in OTHER_NUMBERS:
            for m in re.finditer(other, text):
                checked.update(range(m.start(), m.end()))
        stale = set()  # the positions of numbers already reported
        for name, offset, phrase in PHRASES:
            for m in re.finditer(phrase, text):
                if m.start(1) in checked or m.start(1) in stale:
                    continue
                stated += 1
                want = limits[name] + offset
                if value(m.group(1)) != want:
                    stale.add(m.start(1))
                    failures.append(f"{document}: \"{m.group(0)}\" states {m.group(1)}, but the "
                                    f"headers give {want} ({name} limit"
                                    f"{f' + {offset}' if offset else ''})")
        for name, offset, phrase in PHRASES:
            checked.update(m.start(1) for m in re.finditer(phrase, text))
        for m in re.finditer(r"(?<![\w.\\-])\d+(?![\d])", text):
            if m.start() not in checked and value(m.group(0)) in watched:
                around = text[max(0, m.start() - 40):m.end() + 40]
                failures.append(f"{document}: {m.group(0)} is a limit's number in a phrase this "
                                f"check does not know: \"...{around}...\" (add it to "
                                "tests/docs/stated_limits.py, or point to lexomat(1) LIMITS)")
    return failures, stated


# Each limit changed in the headers: what is changed, and the header lines it rewrites: a
# constant one above its value, the frequency's type the other of short and int.
def one_more(m):
    return m.group(1) + str(int(m.group(2)) + 1)


def other_type(m):
    return ("int" if m.group(1) == "short" else "short") + " nFreq;"


CHANGES = [
    ("WSTR_CAPACITY", [("WSTR.h", r"(#define WSTR_CAPACITY )(\d+)", one_more)]),
    ("SCAN_LINE_BOUND", [("SIMPSCAN.h", r"(#define SCAN_LINE_BOUND )(\d+)", one_more)]),
    ("the word size", [("SIMPSCAN.h", r"(#define SCAN_WORD_SIZE )(\d+)", one_more),
                       ("WSTR.h", r"(#define WSTR_WORD_SIZE )(\d+)", one_more)]),
    ("WSTR_STATUS_SHORT", [("WSTR.h", r"(#define WSTR_STATUS_SHORT )(\d+)", one_more)]),
    ("the type of nFreq", [("WSTR.h", r"\b(short|int) nFreq;", other_type)]),
]


def self_check(source, scratch):
    """Each change of CHANGES made in a copy of the headers and documents in scratch: the number
    of stale statements check finds for it, and a failure for a change that finds none."""
    for document in DOCUMENTS + ["doc", "INCLUDE"]:
        target = os.path.join(scratch, document)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.isdir(os.path.join(source, document)):
            shutil.copytree(os.path.join(source, document), target)
        else:
            shutil.copy(os.path.join(source, document), target)
    failures, found = [], {}
    for name, edits in CHANGES:
        for header, pattern, replacement in edits:
            path = os.path.join(scratch, "INCLUDE", header)
            text = open(path, encoding="utf-8").read()
            changed = re.sub(pattern, replacement, text, count=1)
            if changed == text:
                failures.append(f"{header}: nothing matches {pattern}, to check {name}")
            open(path, "w", encoding="utf-8").write(changed)
        found[name] = len(check(scratch)[0])
        if found[name] == 0:
            failures.append(f"with {name} in the headers, no document states a limit stale")
        for header in HEADERS:
            shutil.copy(os.path.join(source, "INCLUDE", header),
                        os.path.join(scratch, "INCLUDE", header))
    return failures, found
