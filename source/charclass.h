// Character classes of the library, inline so that the scanning loops and the exported character
// tests share one definition.
//
// Each Cyrillic code table is described once, by its case pairs and its letters of neither case;
// a per-byte table of classes and case partners is derived from that description at compile
// time, and every Cyrillic test and conversion reads that table.
#ifndef LEXOMAT_CHARCLASS_H
#define LEXOMAT_CHARCLASS_H

#include <cstdint>

#include "ruseng.h"

namespace lexomat {

// A word character of the simple scanner: the hyphen-minus or any byte from 0x41 up.
// Returns the byte, or 0 for a separator.
inline unsigned char simple_word_char(unsigned char c) {
    return (c >= 0x41 || c == 0x2D) ? c : 0;
}

// simple_word_char for the eight bytes of a unit at once (byte k in bits 8k to 8k + 7): the
// result has bit 7 of byte k set where byte k is a separator or the zero byte, and no other bit.
// Byte by byte, and without a carry from one byte into the next: the low seven bits plus 0x3F
// reach bit 7 from 0x41 on, bit 7 itself marks the upper half, and a byte of v ^ 0x2D2D...
// is zero, so that neither its low bits plus 0x7F nor its own bit 7 set bit 7, for 0x2D alone.
inline std::uint64_t simple_separators(std::uint64_t v) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kHigh = 0x8080808080808080u;
    const std::uint64_t from_41 = ((v & kLow7) + 0x3F3F3F3F3F3F3F3Fu) | v;
    const std::uint64_t t = v ^ 0x2D2D2D2D2D2D2D2Du;
    const std::uint64_t hyphen = ~(((t & kLow7) + kLow7) | t);
    return ~(from_41 | hyphen) & kHigh;
}

// A Latin letter, A-Z or a-z, in every code table: setting bit 5 maps A-Z onto a-z and leaves
// a-z as they are, and no other byte lands in a-z.
inline unsigned char latin_letter(unsigned char c) {
    const unsigned char folded = c | 0x20;
    return (folded >= 'a' && folded <= 'z') ? c : 0;
}

// The capitals first..last pair with the small letters from small_first on, in the same order.
struct CasePair {
    int first, last, small_first;
};

// A byte range, both ends included.
struct Range {
    int first, last;
};

struct CodeTableDescription {
    int number;
    CasePair pairs[3];
    int pair_count;
    Range caseless; // letters of neither case; empty when first > last
};

// The three code tables. Code page 866 and code page 1251 hold the 33 letter pairs of the Russian
// alphabet; table -2 has 31 pairs, its small letters 0x20 below their capitals, and 0xDF as a
// letter of neither case.
inline constexpr CodeTableDescription kCodeTables[] = {
    {RUSENG_CP866, {{0x80, 0x8F, 0xA0}, {0x90, 0x9F, 0xE0}, {0xF0, 0xF0, 0xF1}}, 3, {1, 0}},
    {RUSENG_CP1251, {{0xC0, 0xDF, 0xE0}, {0xA8, 0xA8, 0xB8}}, 2, {1, 0}},
    {RUSENG_TABLE_M2, {{0xE0, 0xFE, 0xC0}}, 1, {0xDF, 0xDF}},
};

enum : unsigned char { kCapital = 1, kSmall = 2, kLetter = 4 };

// What one code table says of every byte: its class flags and its partner of the other case
// (the byte itself where it has none).
struct ByteClasses {
    unsigned char flags[256];
    unsigned char partner[256];
};

constexpr ByteClasses derive_classes(const CodeTableDescription &table) {
    ByteClasses out{};
    for (int c = 0; c < 256; ++c)
        out.partner[c] = static_cast<unsigned char>(c);
    for (int p = 0; p < table.pair_count; ++p) {
        const CasePair &pair = table.pairs[p];
        for (int capital = pair.first; capital <= pair.last; ++capital) {
            const int small = pair.small_first + (capital - pair.first);
            out.flags[capital] |= kCapital | kLetter;
            out.flags[small] |= kSmall | kLetter;
            out.partner[capital] = static_cast<unsigned char>(small);
            out.partner[small] = static_cast<unsigned char>(capital);
        }
    }
    for (int c = table.caseless.first; c <= table.caseless.last; ++c)
        out.flags[c] |= kLetter;
    return out;
}

inline constexpr ByteClasses kClasses[] = {
    derive_classes(kCodeTables[0]),
    derive_classes(kCodeTables[1]),
    derive_classes(kCodeTables[2]),
};
static_assert(sizeof kClasses / sizeof kClasses[0] == sizeof kCodeTables / sizeof kCodeTables[0],
              "one table of classes for every code table");

// The classes of a code table number, or null for a number that names none (no byte is then a
// Cyrillic letter).
inline const ByteClasses *classes_of(int code_table) {
    for (int t = 0; t < static_cast<int>(sizeof kCodeTables / sizeof kCodeTables[0]); ++t)
        if (kCodeTables[t].number == code_table)
            return &kClasses[t];
    return nullptr;
}

// The byte if it is of the given class (kCapital, kSmall or kLetter) in the code table, else 0.
inline unsigned char cyrillic(unsigned char c, const ByteClasses *classes, unsigned char flag) {
    return (classes != nullptr && (classes->flags[c] & flag) != 0) ? c : 0;
}

// A letter of the language in the code table: Latin for English, Cyrillic for Russian, and
// either for any other language number (the two sets never overlap).
inline unsigned char language_letter(unsigned char c, int language, const ByteClasses *classes) {
    if (language == RUSENG_ENGLISH)
        return latin_letter(c);
    if (language == RUSENG_RUSSIAN)
        return cyrillic(c, classes, kLetter);
    const unsigned char latin = latin_letter(c);
    return latin != 0 ? latin : cyrillic(c, classes, kLetter);
}

} // namespace lexomat

#endif // LEXOMAT_CHARCLASS_H
