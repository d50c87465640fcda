// The character classes as the tests and the fuzzers expect them, written out as data from the
// documented code tables, range by range as the manual page states them: the simple scanner's
// word characters, the Latin letters, and for each Cyrillic code table its letters and its case
// pairs. Nothing here is taken from the library's own tables or code.
#ifndef LEXOMAT_TESTS_CODE_TABLES_H
#define LEXOMAT_TESTS_CODE_TABLES_H

namespace code_tables {

// The simple scanner's word characters: the hyphen-minus and every byte from 0x41 up.
constexpr bool is_word_byte(unsigned char c) {
    return c == 0x2D || c >= 0x41;
}

// A Latin letter: A to Z, a to z.
constexpr bool is_latin(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
}

// A byte range, both ends included; one not given is empty.
struct Range {
    int first = 1, last = 0;

    constexpr bool holds(int b) const { return b >= first && b <= last; }
    constexpr int size() const { return last < first ? 0 : last - first + 1; }
};

// The capitals of one range paired in order with the small letters of another.
struct CasePair {
    Range capitals, smalls;
};

struct CyrillicTable {
    int number;
    Range letters[3];  // every Cyrillic letter, of a case or of none
    CasePair pairs[3]; // the capitals with their small letters
};

inline constexpr CyrillicTable kCyrillicTables[] = {
    // 0xF0, 0xF1: Yo and yo.
    {866,
     {{0x80, 0xAF}, {0xE0, 0xF1}},
     {{{0x80, 0x8F}, {0xA0, 0xAF}}, {{0x90, 0x9F}, {0xE0, 0xEF}}, {{0xF0, 0xF0}, {0xF1, 0xF1}}}},
    // 0xA8, 0xB8: Yo and yo.
    {1251,
     {{0xA8, 0xA8}, {0xB8, 0xB8}, {0xC0, 0xFF}},
     {{{0xC0, 0xDF}, {0xE0, 0xFF}}, {{0xA8, 0xA8}, {0xB8, 0xB8}}}},
    // 0xDF: a letter of neither case.
    {-2, {{0xC0, 0xFE}}, {{{0xE0, 0xFE}, {0xC0, 0xDE}}}},
};

// Every range lies in the upper half (the lower half holds no Cyrillic letter in any table), and
// the two sides of a pair are of one length.
constexpr bool in_upper_half(const Range &r) {
    return r.size() == 0 || (r.first >= 0x80 && r.last <= 0xFF);
}
constexpr bool tables_well_formed() {
    for (const CyrillicTable &t : kCyrillicTables) {
        for (const Range &r : t.letters)
            if (!in_upper_half(r))
                return false;
        for (const CasePair &p : t.pairs)
            if (!in_upper_half(p.capitals) || !in_upper_half(p.smalls) ||
                p.capitals.size() != p.smalls.size())
                return false;
    }
    return true;
}
static_assert(tables_well_formed(), "the code tables' ranges lie in 0x80..0xFF, pairs match");

// The table of a code table number, or null for a number that names none: under such a number
// no byte is a Cyrillic letter and nothing is converted.
constexpr const CyrillicTable *cyrillic_table(int number) {
    for (const CyrillicTable &t : kCyrillicTables)
        if (t.number == number)
            return &t;
    return nullptr;
}

constexpr bool is_cyrillic_letter(unsigned char c, int code_table) {
    if (const CyrillicTable *t = cyrillic_table(code_table))
        for (const Range &r : t->letters)
            if (r.holds(c))
                return true;
    return false;
}

// The pair of a code table whose capitals (side &CasePair::capitals) or small letters
// (&CasePair::smalls) hold the byte, or null.
constexpr const CasePair *pair_of(unsigned char c, int code_table, Range CasePair::*side) {
    if (const CyrillicTable *t = cyrillic_table(code_table))
        for (const CasePair &p : t->pairs)
            if ((p.*side).holds(c))
                return &p;
    return nullptr;
}

constexpr bool is_capital(unsigned char c, int code_table) {
    return pair_of(c, code_table, &CasePair::capitals) != nullptr;
}

constexpr bool is_small(unsigned char c, int code_table) {
    return pair_of(c, code_table, &CasePair::smalls) != nullptr;
}

// The capital of a small letter, or the byte itself.
constexpr unsigned char to_upper(unsigned char c, int code_table) {
    const CasePair *p = pair_of(c, code_table, &CasePair::smalls);
    return p != nullptr ? static_cast<unsigned char>(p->capitals.first + (c - p->smalls.first)) : c;
}

// The small letter of a capital, or the byte itself.
constexpr unsigned char to_lower(unsigned char c, int code_table) {
    const CasePair *p = pair_of(c, code_table, &CasePair::capitals);
    return p != nullptr ? static_cast<unsigned char>(p->smalls.first + (c - p->capitals.first)) : c;
}

// The letter test of a language (1 English, 7 Russian, any other both) in a code table.
constexpr bool is_language_letter(unsigned char c, int language, int code_table) {
    if (language == 1)
        return is_latin(c);
    if (language == 7)
        return is_cyrillic_letter(c, code_table);
    return is_latin(c) || is_cyrillic_letter(c, code_table);
}

} // namespace code_tables

#endif // LEXOMAT_TESTS_CODE_TABLES_H
