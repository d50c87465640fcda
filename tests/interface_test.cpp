// The numbers of the interface, by their literal values: callers built against an older header,
// other languages that call the library by its symbols, and the manual pages rely on them, so a
// change to any of them must fail here and not only where a macro is compared with itself.
#include "SIMPSCAN.h"
#include "WSTR.h"
#include "ruseng.h"

#include <gtest/gtest.h>

namespace {

struct Pinned {
    const char *name;
    long long value;    // what the header defines
    long long expected; // the documented number
};

#define LEXOMAT_PINNED(name, number)                                                               \
    { #name, name, number }

const Pinned kPinned[] = {
    // WSTR.h: the table's size, its results and the status of an entry.
    LEXOMAT_PINNED(WSTR_CAPACITY, 500),
    LEXOMAT_PINNED(WSTR_WORD_SIZE, 30),
    LEXOMAT_PINNED(WSTR_DONE, 0),
    LEXOMAT_PINNED(WSTR_FULL, 2),
    LEXOMAT_PINNED(WSTR_NO_WORD, 5),
    LEXOMAT_PINNED(WSTR_BAD_SLOT, -2),
    LEXOMAT_PINNED(WSTR_EMPTY_SLOT, -3),
    LEXOMAT_PINNED(WSTR_NO_MEMORY, -4),
    LEXOMAT_PINNED(WSTR_FREQ_LIMIT, 6),
    LEXOMAT_PINNED(WSTR_STATUS_WORD, 0),
    LEXOMAT_PINNED(WSTR_STATUS_SHORT, 512),
    LEXOMAT_PINNED(WSTR_STATUS_NO_WORD, 32767),
    // SIMPSCAN.h: the word buffer, the bound of the position and the scanners' results.
    LEXOMAT_PINNED(SCAN_WORD_SIZE, 30),
    LEXOMAT_PINNED(SCAN_LINE_BOUND, 750),
    LEXOMAT_PINNED(SCAN_DONE, 0),
    LEXOMAT_PINNED(SCAN_END, -4),
    LEXOMAT_PINNED(SCAN_NO_MEMORY, -5),
    // ruseng.h: the code tables and the languages.
    LEXOMAT_PINNED(RUSENG_CP866, 866),
    LEXOMAT_PINNED(RUSENG_CP1251, 1251),
    LEXOMAT_PINNED(RUSENG_TABLE_M2, -2),
    LEXOMAT_PINNED(RUSENG_ENGLISH, 1),
    LEXOMAT_PINNED(RUSENG_RUSSIAN, 7),
};

#undef LEXOMAT_PINNED

TEST(Interface, EveryDocumentedNumberKeepsItsValue) {
    for (const Pinned &p : kPinned)
        EXPECT_EQ(p.value, p.expected) << p.name;
}

} // namespace
