// Unit tests of the two word scanners (SIMPSCAN.h): sValid_Word_s, whose word characters are the
// hyphen-minus and every byte from 0x41 up, and the letter-only sValid_Word, whose word
// characters are the letters of a language and a code table (ruseng.h). One table of lines gives
// what each of them makes of a line; the bound of the position is tested for both alike.
//
// Cyrillic text is written as byte escapes: code page 1251 unless a case says otherwise.
#include "SIMPSCAN.h"
#include "code_tables.h"
#include "named_cases.h"
#include "ruseng.h"
#include "scan_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using scan_support::GuardedBytes;
using scan_support::letters;
using scan_support::NamedScanner;
using scan_support::not_set;
using scan_support::scan_line;
using scan_support::Scanner;
using scan_support::ScanResult;
using scan_support::word_in;

// The words of a line, empty words included, and the position after each (checked when given).
struct Words {
    std::vector<std::string> words;
    std::vector<int> positions = {};
};

struct ScanCase {
    const char *name;
    std::string line;
    int language, code_table;                    // for sValid_Word
    Words simple;                                // what sValid_Word_s makes of the line
    std::optional<Words> letters = std::nullopt; // what sValid_Word makes of it; none: the same
};

// The bytes of a word that a buffer holds, and runs of that length.
constexpr int kWord = SCAN_WORD_SIZE - 1;
const std::string kLongest(kWord, 'a');
const std::string kCyrLongest(kWord, '\xE0');
const std::string kSeparators = " !\"#$%&'()*+,./0123456789:;<=>?@\t\r\x01\x1F\n";
const std::string kMir866 = "\xAC\xA8\xE0"; // a word of code page 866
const std::string kLatinCyrillic = "abc\xE0\xE1"
                                   "d x";
const Words kLatinCyrillicWords = {{"abc\xE0\xE1"
                                    "d",
                                    "x"},
                                   {7, 8}};

const ScanCase kScanCases[] = {
    // Lines, separators and the end of a line.
    {"Sentence",
     "the cat, the dog\n",
     0,
     866,
     {{"the", "cat", "", "the", "dog"}, {4, 8, 9, 13, 17}}},
    {"LineBreakOnly", "\n", 1, 1251, {{""}, {1}}},
    {"EmptyLine", "", 0, 1251, {}},
    {"ZeroByteEndsTheLine", "ab\0cd\n"s, 1, 1251, {{"ab"}, {2}}},
    {"ZeroByteFirst", "\0abc"s, 0, 1251, {}},
    {"SeparatorsOnly", kSeparators, 0, 1251, {std::vector<std::string>(kSeparators.size(), "")}},
    {"SeparatorsBeforeLastWordWithoutLineBreak", "  x", 1, 1251, {{"", "", "x"}, {1, 2, 3}}},
    {"WordEndsAtZeroByte", "end", 0, 1251, {{"end"}, {3}}},
    {"DigitsSplitWords", "abc123def\n", 1, 1251, {{"abc", "", "", "def"}, {4, 5, 6, 10}}},
    {"SeparatorsAfterWord", "ab,,,cd", 0, 1251, {{"ab", "", "", "cd"}, {3, 4, 5, 7}}},
    {"ApostropheSplits", "don't\n", 0, 1251, {{"don", "t"}, {4, 6}}},
    {"CarriageReturnLineBreak", "word\r\n", 0, 1251, {{"word", ""}, {5, 6}}},
    {"TabsSeparate", "\tone\ttwo", 0, 1251, {{"", "one", "two"}, {1, 5, 8}}},
    {"CaseKept",
     "The \xCC\xE8\xF0 \xEC\xC8\xD0\n",
     0,
     1251,
     {{"The", "\xCC\xE8\xF0", "\xEC\xC8\xD0"}, {4, 8, 12}}},
    // ASCII word characters of the simple scanner that are no letters.
    {"LoneHyphen",
     "a - b\n",
     0,
     1251,
     {{"a", "-", "b"}, {2, 4, 6}},
     Words{{"a", "", "", "b"}, {2, 3, 4, 6}}},
    {"HyphenatedWords",
     "well-known -x- --\n",
     1,
     1251,
     {{"well-known", "-x-", "--"}, {11, 15, 18}},
     Words{{"well", "known", "", "x", "", "", "", ""}, {5, 11, 12, 14, 15, 16, 17, 18}}},
    {"BracketsAndLowLineJoinParenthesesSplit",
     "snake_case [x] (y)\n",
     1,
     1251,
     {{"snake_case", "[x]", "", "y", ""}, {11, 15, 16, 18, 19}},
     Words{{"snake", "case", "", "x", "", "", "y", ""}, {6, 11, 12, 14, 15, 16, 18, 19}}},
    {"AsciiAboveTheLetters",
     "a~b`c{d}|e^f\\g\x7Fh\n",
     0,
     1251,
     {{"a~b`c{d}|e^f\\g\x7Fh"}, {17}},
     Words{{"a", "b", "c", "d", "", "e", "f", "g", "h"}, {2, 4, 6, 8, 9, 11, 13, 15, 17}}},
    {"LatinBounds",
     "@AZ[`az{",
     1,
     1251,
     {{"", "AZ[`az{"}, {1, 8}},
     Words{{"", "AZ", "", "az"}, {1, 4, 5, 8}}},
    // The upper half: all word characters to the simple scanner, letters by the code table.
    {"Cyrillic1251",
     "\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\n",
     7,
     1251,
     {{"\xEF\xF0\xE8\xE2\xE5\xF2", "\xEC\xE8\xF0"}, {7, 11}}},
    {"Russian1251LettersAndNonLetters",
     "\xA7\xA8\xA9\xB7\xB8\xB9\xBF\xC0\xDF\xE0\xFF",
     7,
     1251,
     {{"\xA7\xA8\xA9\xB7\xB8\xB9\xBF\xC0\xDF\xE0\xFF"}, {11}},
     Words{{"", "\xA8", "", "\xB8", "", "\xC0\xDF\xE0\xFF"}, {1, 3, 4, 6, 7, 11}}},
    {"Russian866LettersAndNonLetters",
     "\x7F\x80\xAF\xB0\xDF\xE0\xF1\xF2\xFF",
     7,
     866,
     {{"\x7F\x80\xAF\xB0\xDF\xE0\xF1\xF2\xFF"}, {9}},
     Words{{"", "\x80\xAF", "", "\xE0\xF1", ""}, {1, 4, 5, 8, 9}}},
    {"TableMinus2EndsBefore0xFF",
     "\xBF\xC0\xDF\xFE\xFF\xC1",
     7,
     -2,
     {{"\xBF\xC0\xDF\xFE\xFF\xC1"}},
     Words{{"", "\xC0\xDF\xFE", "\xC1"}, {}}},
    {"NoBreakSpace1251",
     "\xE4\xE0\xA0\xED\xE5\xF2",
     7,
     1251,
     {{"\xE4\xE0\xA0\xED\xE5\xF2"}},
     Words{{"\xE4\xE0", "\xED\xE5\xF2"}, {}}},
    {"NoBreakSpace866",
     kMir866 + "\xFF" + kMir866,
     7,
     866,
     {{kMir866 + "\xFF" + kMir866}},
     Words{{kMir866, kMir866}, {}}},
    {"BoxDrawing866",
     "\xC4\xC4\xB3 \x80\xFE",
     0,
     866,
     {{"\xC4\xC4\xB3", "\x80\xFE"}, {4, 6}},
     Words{{"", "", "", "", "\x80"}, {1, 2, 3, 4, 6}}},
    {"UpperHalfUnderEnglish",
     "a\x80\xC0\xE0\xFF"
     "b",
     1,
     1251,
     {{"a\x80\xC0\xE0\xFF"
       "b"}},
     Words{{"a", "", "", "", "b"}, {}}},
    // Words of one code table read under another.
    {"Word866Under1251", kMir866, 7, 1251, {{kMir866}}, Words{{"", "\xA8\xE0"}, {}}},
    {"Word866UnderMinus2", kMir866, 0, -2, {{kMir866}}, Words{{"", "", "\xE0"}, {}}},
    {"Word1251Under866",
     "\xF1\xFA\xE5\xE7\xE4",
     7,
     866,
     {{"\xF1\xFA\xE5\xE7\xE4"}},
     Words{{"\xF1", "\xE5\xE7\xE4"}, {}}},
    {"Word1251UnderMinus2",
     "\xA8\xEB\xEA\xE0",
     7,
     -2,
     {{"\xA8\xEB\xEA\xE0"}},
     Words{{"", "\xEB\xEA\xE0"}, {}}},
    {"WordMinus2Under866",
     "\xC0\xDF\xFE\xFF\xC1",
     7,
     866,
     {{"\xC0\xDF\xFE\xFF\xC1"}},
     Words{{"", "", "", "", ""}, {}}},
    // The language: 1 the Latin letters, 7 the Cyrillic ones, any other number both.
    {"LatinAndCyrillicJoinUnderLanguage0", kLatinCyrillic, 0, 1251, kLatinCyrillicWords},
    {"LatinAndCyrillicUnderEnglish", kLatinCyrillic, 1, 1251, kLatinCyrillicWords,
     Words{{"abc", "", "d", "x"}, {}}},
    {"LatinAndCyrillicUnderRussian", kLatinCyrillic, 7, 1251, kLatinCyrillicWords,
     Words{{"", "", "", "\xE0\xE1", "", ""}, {}}},
    {"RussianOnLatinText", "ab cd\n", 7, 866, {{"ab", "cd"}}, Words{{"", "", "", "", "", ""}, {}}},
    {"LanguageOneIgnoresTheCodeTable", "Q\xC0Q", 1, 1251, {{"Q\xC0Q"}}, Words{{"Q", "Q"}, {}}},
    // A code table number that names no table: no Cyrillic letters.
    {"RussianUnderUnknownCodeTable",
     "\xE0\xE1 ab",
     7,
     1252,
     {{"\xE0\xE1", "ab"}},
     Words{{"", "", "", "", ""}, {}}},
    {"OtherLanguageUnderUnknownCodeTableKeepsLatin",
     "ab\xE0\xE1"
     "cd",
     0,
     -1,
     {{"ab\xE0\xE1"
       "cd"}},
     Words{{"ab", "", "cd"}, {}}},
    // Runs as long as a word and longer ones, which are cut to a word's length.
    {"LongestWordRun", kLongest + "\n", 1, 1251, {{kLongest}, {kWord + 1}}},
    {"LongestWordRunAtZeroByte", kCyrLongest, 7, 1251, {{kCyrLongest}, {kWord}}},
    {"RunOneLongerIsCutAndItsSeparatorConsumed",
     kLongest + "b x\n",
     1,
     1251,
     {{kLongest, "x"}, {kWord + 2, kWord + 4}}},
    {"LongRunCutInsideAHyphenatedWord",
     kLongest + "b-x\n",
     1,
     1251,
     {{kLongest}, {kWord + 4}},
     Words{{kLongest, "x"}, {kWord + 2, kWord + 4}}},
    {"VeryLongRunIsOneWord",
     std::string(300, 'z') + ",b",
     0,
     1251,
     {{std::string(kWord, 'z'), "b"}, {301, 302}}},
    {"LongRunEndingAtZeroByte",
     std::string(kWord + 11, '\xE0'),
     7,
     1251,
     {{kCyrLongest}, {kWord + 11}}},
    {"LongRunThenSeparators",
     std::string(kWord + 2, 'r') + "  s",
     0,
     866,
     {{std::string(kWord, 'r'), "", "s"}, {kWord + 3, kWord + 4, kWord + 5}}},
    {"LongMixedRun",
     std::string(20, 'a') + std::string(20, '\xC0') + ".b",
     0,
     -2,
     {{std::string(20, 'a') + std::string(kWord - 20, '\xC0'), "b"}, {41, 42}}},
};

void expect_words(const ScanResult &r, const Words &expected) {
    EXPECT_EQ(r.words, expected.words);
    if (!expected.positions.empty()) {
        EXPECT_EQ(r.positions, expected.positions);
    }
}

class ScanLine : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanLine, EachScannerYieldsItsWordsAndEmptyWordsInOrder) {
    const ScanCase &c = GetParam();
    {
        SCOPED_TRACE("sValid_Word_s");
        expect_words(scan_line(c.line, sValid_Word_s), c.simple);
    }
    SCOPED_TRACE("sValid_Word, language " + std::to_string(c.language) + ", code table " +
                 std::to_string(c.code_table));
    expect_words(scan_line(c.line, letters(c.language, c.code_table)),
                 c.letters.value_or(c.simple));
}

LEXOMAT_NAMED_CASES(Cases, ScanLine, ::testing::ValuesIn(kScanCases));

// ---------------------------------------------------------------------------------------------
// The bound of the position, alike for both scanners

class ScanBounds : public ::testing::TestWithParam<NamedScanner> {};

constexpr int kBound = SCAN_LINE_BOUND;

TEST_P(ScanBounds, PositionAboveTheBoundOrNegativeEndsTheLineWithoutReading) {
    const Scanner &scan = GetParam().scan;
    // A single zero byte with inaccessible memory on both sides within reach of the positions.
    GuardedBytes after("\0"s, GuardedBytes::kGuardAfter);
    GuardedBytes before("\0"s, GuardedBytes::kGuardBefore);
    for (const GuardedBytes *g : {&after, &before}) {
        for (int pos : {kBound + 1, kBound + 2, 1000, INT_MAX, -1, -2, -kBound, INT_MIN}) {
            SCOPED_TRACE(pos);
            int index = pos;
            for (int call = 0; call < 2; ++call) {
                unsigned char *str = not_set();
                EXPECT_EQ(scan(&str, g->data(), &index), SCAN_END);
                EXPECT_EQ(str, nullptr);
                EXPECT_EQ(index, pos);
            }
        }
    }
}

// The position of the bound is still read; the bound is tested once, at the start of a call, so
// a word that begins at or before it runs on past it, and the call after it ends the line.
TEST_P(ScanBounds, PositionOfTheBoundIsReadAndAWordRunsOnPastIt) {
    const Scanner &scan = GetParam().scan;
    // Spaces and "z" at the position of the bound.
    GuardedBytes at(std::string(kBound, ' ') + "z\0"s, GuardedBytes::kGuardAfter);
    ASSERT_NO_FATAL_FAILURE(
        scan_support::expect_word_then_end(scan, at.data(), kBound, "z", kBound + 1));

    GuardedBytes across(std::string(kBound - 5, ' ') + "abcdefghij xyz\0"s,
                        GuardedBytes::kGuardAfter);
    ASSERT_NO_FATAL_FAILURE(scan_support::expect_word_then_end(scan, across.data(), kBound - 5,
                                                               "abcdefghij", kBound + 6));
}

TEST_P(ScanBounds, ScanOfAFullLineBufferStopsAtItsZeroByte) {
    // The longest line of a line buffer of kBound bytes, its zero byte last.
    const std::size_t size = kBound - 1;
    std::string line;
    while (line.size() < size)
        line += "word ";
    line.resize(size);
    const ScanResult r = scan_line(line, GetParam().scan);
    ASSERT_FALSE(r.positions.empty());
    EXPECT_EQ(r.positions.back(), kBound - 1);
    EXPECT_EQ(r.words.size(), (size + 4) / 5); // "word" and a space each, the last one cut
}

INSTANTIATE_TEST_SUITE_P(BothScanners, ScanBounds, scan_support::both_scanners(),
                         lexomat_test::case_name<scan_support::NamedScanner>);

// ---------------------------------------------------------------------------------------------
// The simple scanner's word characters (support/code_tables.h): every byte value in a line; the
// character test itself is checked byte by byte with the other character tests (charset_test.cpp).

TEST(SimpleWordCharacters, EveryByteValueIsScannedAsItsClassSays) {
    for (int b = 1; b < 256; ++b) { // 0 ends the line
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string line = "x"s + static_cast<char>(b) + "y";
        const ScanResult r = scan_line(line, sValid_Word_s);
        if (code_tables::is_word_byte(static_cast<unsigned char>(b)))
            EXPECT_EQ(r.words, std::vector<std::string>{line});
        else
            EXPECT_EQ(r.words, (std::vector<std::string>{"x", "y"}));
    }
}

TEST(SimpleWordCharacters, TestTheByteAtTheGivenPosition) {
    const unsigned char line[] = "a1-";
    EXPECT_EQ(is_valid_symbol(0, line), 'a');
    EXPECT_EQ(is_valid_symbol(1, line), 0);
    EXPECT_EQ(is_valid_symbol(2, line), '-');
}

// ---------------------------------------------------------------------------------------------
// The letter-only scanner's language and code table

TEST(LetterScanner, EveryLanguageOtherThanOneAndSevenSelectsBoth) {
    for (int language : {0, 2, 6, 8, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(scan_line("q\x80"
                            ",q\xE0\xF1;",
                            letters(language, 866))
                      .words,
                  (std::vector<std::string>{"q\x80", "q\xE0\xF1"}))
            << "language " << language;
    }
}

// Each call judges its bytes by the language and code table that it is given.
TEST(LetterScanner, LanguageAndCodeTableMayChangeFromCallToCall) {
    const unsigned char line[] = "ab\xE0\xE1 cd\xA0";
    int index = 0;
    unsigned char *str = nullptr;
    const struct {
        int language, code_table;
        std::string word;
        int position;
    } calls[] = {{1, 1251, "ab", 3}, {7, 1251, "\xE1", 5}, {7, 866, "", 6}, {0, 866, "d\xA0", 8}};
    for (const auto &call : calls) {
        ASSERT_EQ(sValid_Word(&str, line, &index, call.language, call.code_table), SCAN_DONE);
        EXPECT_EQ(word_in(str), call.word);
        EXPECT_EQ(index, call.position);
        std::free(str);
    }
    EXPECT_EQ(sValid_Word(&str, line, &index, 0, 866), SCAN_END);
}

// ---------------------------------------------------------------------------------------------
// sCopyToWord

TEST(ScanCopyToWord, EmptyOrMissingStringGivesNullAndKeepsTheInput) {
    auto *empty = static_cast<unsigned char *>(std::calloc(1, 1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(sCopyToWord(empty), nullptr);
    EXPECT_EQ(empty[0], 0);
    std::free(empty); // still the caller's
    EXPECT_EQ(sCopyToWord(nullptr), nullptr);
}

TEST(ScanCopyToWord, MovesTheFirstBytesOfAWordIntoAFreshBuffer) {
    const std::size_t word = kWord;
    for (size_t len :
         {std::size_t{1}, std::size_t{3}, word - 1, word, word + 1, word + 11, std::size_t{500}}) {
        SCOPED_TRACE(len);
        std::string s;
        for (size_t k = 0; k < len; ++k)
            s += static_cast<char>(k % 2 ? 'a' + k % 26 : 0xC0 + k % 32);
        if (len == 3)
            s = "abc";
        auto *in = static_cast<unsigned char *>(std::malloc(len + 1));
        ASSERT_NE(in, nullptr);
        std::memcpy(in, s.c_str(), len + 1);
        unsigned char *out = sCopyToWord(in); // releases the input
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out, in);
        EXPECT_EQ(word_in(out), s.substr(0, word));
        std::free(out);
    }
}

} // namespace
