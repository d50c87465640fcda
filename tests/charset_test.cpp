// Unit tests of the character library (ruseng.h): the simple scanner's word character test, the
// letter tests by language and code table, the Cyrillic case tests and the case conversions,
// checked over all 256 byte values.
//
// The expectations are the code tables written out range by range (support/code_tables.h), which
// share nothing with the library.
#include "code_tables.h"
#include "ruseng.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using code_tables::cyrillic_table;
using code_tables::is_capital;
using code_tables::is_cyrillic_letter;
using code_tables::is_latin;
using code_tables::is_small;

// Every code table of code_tables.h and its neighbours, and other numbers that name no code
// table.
const std::vector<int> kCodeTables = [] {
    std::vector<int> numbers = {0, 1, 7, 2000, INT_MIN, INT_MAX};
    for (const code_tables::CyrillicTable &t : code_tables::kCyrillicTables)
        for (int number : {t.number, t.number - 1, t.number + 1})
            numbers.push_back(number);
    return numbers;
}();

const int kLanguages[] = {1, 7, 0, 2, 6, 8, -1, INT_MIN, INT_MAX};

std::string hex(int b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(b));
    return buf;
}

std::string where(int b, int code_table) {
    return "byte " + hex(b) + ", code table " + std::to_string(code_table);
}

std::string where(int b, int code_table, int language) {
    return where(b, code_table) + ", language " + std::to_string(language);
}

// The answer of a test: the byte for yes, 0 for no.
int yes_or_zero(bool yes, int b) {
    return yes ? b : 0;
}

int u(unsigned char c) {
    return c;
}

TEST(ExpectedCodeTables, HoldTheLettersAndPairsOfEachTable) {
    struct Counts {
        int number, letters, pairs;
        std::vector<int> caseless;
    };
    const Counts counts[] = {{866, 66, 33, {}}, {1251, 66, 33, {}}, {-2, 63, 31, {0xDF}}};
    for (const Counts &c : counts) {
        SCOPED_TRACE("code table " + std::to_string(c.number));
        ASSERT_NE(cyrillic_table(c.number), nullptr);
        int letters = 0, capitals = 0, smalls = 0;
        std::vector<int> caseless;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const bool letter = is_cyrillic_letter(byte, c.number);
            const bool capital = is_capital(byte, c.number), small = is_small(byte, c.number);
            letters += letter;
            capitals += capital;
            smalls += small;
            EXPECT_FALSE(capital && small) << hex(b);
            if ((capital || small) && !letter)
                ADD_FAILURE() << hex(b) << " has a case but is no letter";
            if (letter && !capital && !small)
                caseless.push_back(b);
        }
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(capitals, c.pairs);
        EXPECT_EQ(smalls, c.pairs);
        EXPECT_EQ(caseless, c.caseless);
    }
}

TEST(LatinLetters, AreExactlyAToZAndSmallAToZ) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(u(cis_engalphabet(static_cast<unsigned char>(b))),
                  yes_or_zero(is_latin(static_cast<unsigned char>(b)), b))
            << "byte " << hex(b);
}

TEST(CyrillicLetters, EveryByteUnderEveryCodeTable) {
    for (int table : kCodeTables) {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            EXPECT_EQ(u(cis_rusalphabet(c, table)), yes_or_zero(is_cyrillic_letter(c, table), b))
                << where(b, table);
        }
    }
}

// The byte is read at the position given: line[b] holds b, and every call asks for position b.
TEST(SimpleWordCharacters, EveryByte) {
    unsigned char line[256];
    for (int b = 0; b < 256; ++b)
        line[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(u(is_valid_symbol(b, line)), yes_or_zero(code_tables::is_word_byte(line[b]), b))
            << "byte " << hex(b);
}

// As above, the byte at position b is b.
TEST(LanguageLetters, EveryByteUnderEveryLanguageAndCodeTable) {
    unsigned char line[256];
    for (int b = 0; b < 256; ++b)
        line[b] = static_cast<unsigned char>(b);
    for (int language : kLanguages) {
        for (int table : kCodeTables) {
            for (int b = 0; b < 256; ++b) {
                const bool letter = code_tables::is_language_letter(line[b], language, table);
                EXPECT_EQ(u(is_valid_alphabet(b, line, language, table)), yes_or_zero(letter, b))
                    << where(b, table, language);
            }
        }
    }
}

TEST(LanguageLetters, ReadOnlyTheBytePositionGiven) {
    // A letter between two non-letters and a non-letter between two letters.
    const unsigned char line[] = {'1', 'a', '2', 0xE0, 'b', 0xE1, 0};
    EXPECT_EQ(u(is_valid_alphabet(1, line, 1, 1251)), 'a');
    EXPECT_EQ(u(is_valid_alphabet(2, line, 0, 1251)), 0);
    EXPECT_EQ(u(is_valid_alphabet(3, line, 7, 1251)), 0xE0);
    EXPECT_EQ(u(is_valid_alphabet(4, line, 7, 1251)), 0);
    EXPECT_EQ(u(is_valid_alphabet(6, line, 0, 1251)), 0);
}

TEST(CyrillicCase, TestsEveryByteUnderEveryCodeTable) {
    for (int table : kCodeTables) {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            EXPECT_EQ(u(cis_rusupper(c, table)), yes_or_zero(is_capital(c, table), b))
                << "cis_rusupper, " << where(b, table);
            EXPECT_EQ(u(cis_ruslower(c, table)), yes_or_zero(is_small(c, table), b))
                << "cis_ruslower, " << where(b, table);
        }
    }
}

TEST(CyrillicCase, ConversionsEveryByteUnderEveryCodeTable) {
    for (int table : kCodeTables) {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            EXPECT_EQ(u(cto_rusupper(c, table)), u(code_tables::to_upper(c, table)))
                << "cto_rusupper, " << where(b, table);
            EXPECT_EQ(u(cto_ruslower(c, table)), u(code_tables::to_lower(c, table)))
                << "cto_ruslower, " << where(b, table);
        }
    }
}

// Each conversion changes exactly the letters of the other case, maps them one to one onto the
// letters of its own case, and converting back gives the letter again.
TEST(CyrillicCase, ConversionsAgreeWithTheCaseTests) {
    for (int table : kCodeTables) {
        std::set<int> capitals, smalls, upper_images, lower_images;
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(where(b, table));
            const auto c = static_cast<unsigned char>(b);
            const unsigned char up = cto_rusupper(c, table), low = cto_ruslower(c, table);
            const bool is_capital = cis_rusupper(c, table) != 0;
            const bool is_small = cis_ruslower(c, table) != 0;
            EXPECT_FALSE(is_capital && is_small);
            if (is_capital || is_small) {
                EXPECT_EQ(u(cis_rusalphabet(c, table)), b) << "a capital or small is a letter";
            }
            if (is_capital)
                capitals.insert(b);
            if (is_small)
                smalls.insert(b);

            EXPECT_EQ(up != c, is_small) << "cto_rusupper changes exactly the small letters";
            if (up != c) {
                EXPECT_EQ(u(cis_rusupper(up, table)), u(up)) << "result " << hex(up);
                EXPECT_EQ(u(cto_ruslower(up, table)), b) << "back from " << hex(up);
                upper_images.insert(up);
            }
            EXPECT_EQ(low != c, is_capital) << "cto_ruslower changes exactly the capitals";
            if (low != c) {
                EXPECT_EQ(u(cis_ruslower(low, table)), u(low)) << "result " << hex(low);
                EXPECT_EQ(u(cto_rusupper(low, table)), b) << "back from " << hex(low);
                lower_images.insert(low);
            }
        }
        EXPECT_EQ(upper_images, capitals) << "code table " << table;
        EXPECT_EQ(lower_images, smalls) << "code table " << table;
        EXPECT_EQ(capitals.size(), smalls.size()) << "code table " << table;
    }
}

// The bytes where the code tables differ from one another, or from a plain 0x20 distance.
struct CharFunction {
    const char *name;
    unsigned char (*fn)(unsigned char, int);
};
const CharFunction kIsLetter{"cis_rusalphabet", cis_rusalphabet};
const CharFunction kIsUpper{"cis_rusupper", cis_rusupper};
const CharFunction kIsLower{"cis_ruslower", cis_ruslower};
const CharFunction kToUpper{"cto_rusupper", cto_rusupper};
const CharFunction kToLower{"cto_ruslower", cto_ruslower};

struct SpotCheck {
    CharFunction function;
    int byte, code_table, expected;
};

const SpotCheck kSpotChecks[] = {
    // -2: 0xDF is a letter of neither case, 0xFF no letter at all.
    {kIsLetter, 0xDF, -2, 0xDF},
    {kIsUpper, 0xDF, -2, 0},
    {kIsLower, 0xDF, -2, 0},
    {kToUpper, 0xDF, -2, 0xDF},
    {kToLower, 0xDF, -2, 0xDF},
    {kIsLetter, 0xFF, -2, 0},
    {kIsUpper, 0xFF, -2, 0},
    {kIsLower, 0xFF, -2, 0},
    {kToUpper, 0xFF, -2, 0xFF},
    {kToLower, 0xFF, -2, 0xFF},
    // -2: the ends of its pairs, small letters below their capitals.
    {kToUpper, 0xC0, -2, 0xE0},
    {kToUpper, 0xDE, -2, 0xFE},
    {kToLower, 0xE0, -2, 0xC0},
    {kToLower, 0xFE, -2, 0xDE},
    {kToLower, 0xC0, -2, 0xC0},
    // -2: 0xF0 and 0xF1 are ordinary capitals; 0xA8 and 0xB8 no letters.
    {kToLower, 0xF0, -2, 0xD0},
    {kToLower, 0xF1, -2, 0xD1},
    {kIsUpper, 0xF1, -2, 0xF1},
    {kIsLetter, 0xA8, -2, 0},
    {kIsLetter, 0xB8, -2, 0},
    {kToLower, 0xA8, -2, 0xA8},
    {kToUpper, 0xB8, -2, 0xB8},
    // 1251: 0xFF is a small letter, 0xDF a capital.
    {kIsLower, 0xFF, 1251, 0xFF},
    {kIsUpper, 0xFF, 1251, 0},
    {kToUpper, 0xFF, 1251, 0xDF},
    {kToLower, 0xFF, 1251, 0xFF},
    {kToLower, 0xDF, 1251, 0xFF},
    // 1251: the pair at 0xA8, 0xB8 lies 0x10 apart, not 0x20.
    {kIsUpper, 0xA8, 1251, 0xA8},
    {kIsLower, 0xB8, 1251, 0xB8},
    {kToUpper, 0xB8, 1251, 0xA8},
    {kToLower, 0xA8, 1251, 0xB8},
    {kIsLetter, 0xA7, 1251, 0},
    {kIsLetter, 0xA9, 1251, 0},
    {kIsLetter, 0xB7, 1251, 0},
    {kIsLetter, 0xB9, 1251, 0},
    {kIsLetter, 0xBF, 1251, 0},
    {kToUpper, 0xC0, 1251, 0xC0},
    {kToLower, 0xE0, 1251, 0xE0},
    {kIsLetter, 0xE5, 1251, 0xE5},
    // 866: the seam between its two runs of small letters.
    {kToLower, 0x8F, 866, 0xAF},
    {kToLower, 0x90, 866, 0xE0},
    {kToLower, 0x9F, 866, 0xEF},
    {kToUpper, 0xAF, 866, 0x8F},
    {kToUpper, 0xE0, 866, 0x90},
    {kToUpper, 0xEF, 866, 0x9F},
    {kIsLetter, 0xB0, 866, 0},
    {kIsLetter, 0xDF, 866, 0},
    {kToUpper, 0xB0, 866, 0xB0},
    {kToLower, 0xDF, 866, 0xDF},
    // 866: the pair at 0xF0, 0xF1, and 0xF2 after it no letter.
    {kIsUpper, 0xF0, 866, 0xF0},
    {kIsLower, 0xF1, 866, 0xF1},
    {kToUpper, 0xF1, 866, 0xF0},
    {kToLower, 0xF0, 866, 0xF1},
    {kIsLetter, 0xF2, 866, 0},
    {kToUpper, 0xF2, 866, 0xF2},
    {kIsLetter, 0xFF, 866, 0},
    {kToUpper, 0xFF, 866, 0xFF},
    // One byte, three answers.
    {kIsLetter, 0xC0, 866, 0},
    {kIsLetter, 0xA0, 866, 0xA0},
    {kIsLetter, 0xA0, 1251, 0},
    {kIsLetter, 0xA0, -2, 0},
    {kIsLetter, 0xFF, 1251, 0xFF},
    // Latin letters and 0x00 are no Cyrillic letters; another number converts nothing.
    {kIsUpper, 0x41, 1251, 0},
    {kIsLower, 0x61, 866, 0},
    {kToUpper, 0x61, -2, 0x61},
    {kToLower, 0x41, 1251, 0x41},
    {kIsLetter, 0x00, 866, 0},
    {kToUpper, 0x00, 1251, 0x00},
    {kToLower, 0x00, -2, 0x00},
    {kToUpper, 0xE0, 0, 0xE0},
    {kToLower, 0xC0, -1, 0xC0},
    {kIsLetter, 0xC0, 1252, 0},
};

TEST(CyrillicCase, BytesWhereTheCodeTablesDiffer) {
    for (const SpotCheck &s : kSpotChecks)
        EXPECT_EQ(u(s.function.fn(static_cast<unsigned char>(s.byte), s.code_table)), s.expected)
            << s.function.name << ", " << where(s.byte, s.code_table);
}

} // namespace
