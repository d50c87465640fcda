#!/usr/bin/env python3
"""Loads an installed shared liblexomat with ctypes and calls a character function and the scanner.

Usage: ctypes_check.py PATH-OF-liblexomat.so

Exits 0 when every answer is the expected one, 1 otherwise, and says which call went wrong.
"""
import ctypes
import ctypes.util
import sys

SCAN_DONE = 0
SCAN_END = -4


def main(path):
    lib = ctypes.CDLL(path)
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.free.argtypes = [ctypes.c_void_p]
    libc.free.restype = None

    failures = []

    # unsigned char cto_rusupper(unsigned char, int) and friends
    for name in ("cto_rusupper", "cto_ruslower", "cis_rusalphabet"):
        fn = getattr(lib, name)
        fn.argtypes = [ctypes.c_ubyte, ctypes.c_int]
        fn.restype = ctypes.c_ubyte
    cases = [
        ("cto_rusupper", 0xE0, 1251, 0xC0),
        ("cto_rusupper", 0xB8, 1251, 0xA8),
        ("cto_ruslower", 0x90, 866, 0xE0),
        ("cto_rusupper", 0xDF, -2, 0xDF),
        ("cis_rusalphabet", 0xA0, 866, 0xA0),
        ("cis_rusalphabet", 0xA0, 1251, 0x00),
    ]
    for name, byte, table, want in cases:
        got = getattr(lib, name)(byte, table)
        if got != want:
            failures.append(f"{name}(0x{byte:02X}, {table}) = 0x{got:02X}, want 0x{want:02X}")

    # short sValid_Word_s(unsigned char **str, const unsigned char *main_str, int *index)
    lib.sValid_Word_s.argtypes = [
        ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
        ctypes.c_char_p,
        ctypes.POINTER(ctypes.c_int),
    ]
    lib.sValid_Word_s.restype = ctypes.c_short
    text = b"the cat, the dog\n"
    line = ctypes.create_string_buffer(text)
    pos = ctypes.c_int(0)
    words = []
    while True:
        buf = ctypes.POINTER(ctypes.c_ubyte)()
        status = lib.sValid_Word_s(ctypes.byref(buf), line, ctypes.byref(pos))
        if status != SCAN_DONE:
            break
        words.append(ctypes.string_at(buf).decode("ascii"))
        libc.free(buf)  # every delivered buffer is the caller's, an empty one too
    want_words = ["the", "cat", "", "the", "dog"]
    if status != SCAN_END or bool(buf):
        failures.append(f"scanner ended with {status} and buffer {bool(buf)}, want {SCAN_END} and null")
    if words != want_words:
        failures.append(f"scanner gave {words}, want {want_words}")
    if pos.value != len(text):
        failures.append(f"scan position {pos.value}, want {len(text)}")

    for failure in failures:
        print("ctypes: " + failure)
    if not failures:
        print(f"ctypes: {len(cases)} character calls and {len(words)} scanned words as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
