// The character classes as the fuzzers' oracles expect them, written out as data from the
// documented code tables: the word characters of the simple scanner, the Latin letters, and for
// each Cyrillic code table a picture of its upper half and its case conversions. Nothing here is
// taken from the library's own tables.
#ifndef LEXOMAT_FUZZ_CODE_TABLES_H
#define LEXOMAT_FUZZ_CODE_TABLES_H

#include <string>

namespace fuzz_tables {

// The simple scanner's word characters: the hyphen-minus and every byte from 0x41 up.
inline bool is_word_byte(unsigned char c) {
    return c == 0x2D || c >= 0x41;
}

// A Latin letter: A to Z, a to z.
inline bool is_latin(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
}

// Bytes first..last become byte + delta.
struct Shift {
    int first, last, delta;
};

// The upper half of a code table, one character a byte from 0x80 to 0xFF, sixteen to a row:
// 'C' a capital, 's' a small letter, 'L' a letter of neither case, '.' no letter. The lower
// half holds no Cyrillic letter in any table.
struct CyrillicTable {
    int number;
    const char *upper_half;
    Shift to_upper[3]; // small letter -> capital; unused entries are {0, -1, 0}
    Shift to_lower[3]; // capital -> small letter
};

inline constexpr CyrillicTable kCyrillicTables[] = {
    {866,
     "CCCCCCCCCCCCCCCC"  // 0x80
     "CCCCCCCCCCCCCCCC"  // 0x90
     "ssssssssssssssss"  // 0xA0
     "................"  // 0xB0
     "................"  // 0xC0
     "................"  // 0xD0
     "ssssssssssssssss"  // 0xE0
     "Cs..............", // 0xF0
     {{0xA0, 0xAF, -0x20}, {0xE0, 0xEF, -0x50}, {0xF1, 0xF1, -0x01}},
     {{0x80, 0x8F, +0x20}, {0x90, 0x9F, +0x50}, {0xF0, 0xF0, +0x01}}},
    {1251,
     "................"  // 0x80
     "................"  // 0x90
     "........C......."  // 0xA0
     "........s......."  // 0xB0
     "CCCCCCCCCCCCCCCC"  // 0xC0
     "CCCCCCCCCCCCCCCC"  // 0xD0
     "ssssssssssssssss"  // 0xE0
     "ssssssssssssssss", // 0xF0
     {{0xB8, 0xB8, -0x10}, {0xE0, 0xFF, -0x20}, {0, -1, 0}},
     {{0xA8, 0xA8, +0x10}, {0xC0, 0xDF, +0x20}, {0, -1, 0}}},
    {-2,
     "................"  // 0x80
     "................"  // 0x90
     "................"  // 0xA0
     "................"  // 0xB0
     "ssssssssssssssss"  // 0xC0
     "sssssssssssssssL"  // 0xD0
     "CCCCCCCCCCCCCCCC"  // 0xE0
     "CCCCCCCCCCCCCCC.", // 0xF0
     {{0xC0, 0xDE, +0x20}, {0, -1, 0}, {0, -1, 0}},
     {{0xE0, 0xFE, -0x20}, {0, -1, 0}, {0, -1, 0}}},
};

constexpr bool pictures_complete() {
    for (const CyrillicTable &t : kCyrillicTables)
        if (std::char_traits<char>::length(t.upper_half) != 128)
            return false;
    return true;
}
static_assert(pictures_complete(), "each picture covers 0x80 to 0xFF");

// The table of a code table number, or null for a number that names none.
inline const CyrillicTable *cyrillic_table(int number) {
    for (const CyrillicTable &t : kCyrillicTables)
        if (t.number == number)
            return &t;
    return nullptr;
}

// The class character of a byte in a table ('.' below 0x80 and for an unknown table).
inline char cyrillic_class(const CyrillicTable *t, unsigned char c) {
    return t != nullptr && c >= 0x80 ? t->upper_half[c - 0x80] : '.';
}

inline unsigned char shifted(const Shift (&shifts)[3], unsigned char c) {
    for (const Shift &s : shifts)
        if (c >= s.first && c <= s.last)
            return static_cast<unsigned char>(c + s.delta);
    return c;
}

// The letter test of a language (1 English, 7 Russian, any other both) in a code table.
inline bool is_language_letter(unsigned char c, int language, int code_table) {
    const bool cyrillic = cyrillic_class(cyrillic_table(code_table), c) != '.';
    if (language == 1)
        return is_latin(c);
    if (language == 7)
        return cyrillic;
    return is_latin(c) || cyrillic;
}

} // namespace fuzz_tables

#endif // LEXOMAT_FUZZ_CODE_TABLES_H
