// Unit tests of the simple word scanner (SIMPSCAN.h) and its character test (ruseng.h).
#include "SIMPSCAN.h"
#include "ruseng.h"
#include "scan_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using scan_support::GuardedBytes;
using scan_support::not_set;
using scan_support::scan_line;
using scan_support::ScanResult;
using scan_support::word_in;

struct ScanCase {
    const char *name;
    std::string line;
    std::vector<std::string> words;
    std::vector<int> positions; // checked when given
};

const std::string k29(29, 'a');
const std::string kSeparators = " !\"#$%&'()*+,./0123456789:;<=>?@\t\r\x01\x1F\n";

const ScanCase kScanCases[] = {
    {"Sentence", "the cat, the dog\n", {"the", "cat", "", "the", "dog"}, {4, 8, 9, 13, 17}},
    {"LineBreakOnly", "\n", {""}, {1}},
    {"EmptyLine", "", {}, {}},
    {"ZeroByteEndsTheLine", "ab\0cd\n"s, {"ab"}, {2}},
    {"ZeroByteFirst", "\0abc"s, {}, {}},
    {"SeparatorsOnly", kSeparators, std::vector<std::string>(kSeparators.size(), ""), {}},
    {"SeparatorsBeforeLastWordWithoutLineBreak", "  x", {"", "", "x"}, {1, 2, 3}},
    {"WordEndsAtZeroByte", "end", {"end"}, {3}},
    {"DigitsSplitWords", "abc123def\n", {"abc", "", "", "def"}, {4, 5, 6, 10}},
    {"SeparatorsAfterWord", "ab,,,cd", {"ab", "", "", "cd"}, {3, 4, 5, 7}},
    {"LoneHyphenIsAWord", "a - b\n", {"a", "-", "b"}, {2, 4, 6}},
    {"HyphenatedWord", "well-known -x- --\n", {"well-known", "-x-", "--"}, {}},
    {"ApostropheSplits", "don't\n", {"don", "t"}, {4, 6}},
    {"BracketsAndLowLineJoinParenthesesSplit",
     "snake_case [x] (y)\n",
     {"snake_case", "[x]", "", "y", ""},
     {11, 15, 16, 18, 19}},
    {"AsciiPunctuationFromUpperRanges", "a~b`c{d}|e^f\\g\x7Fh\n", {"a~b`c{d}|e^f\\g\x7Fh"}, {}},
    {"CarriageReturnLineBreak", "word\r\n", {"word", ""}, {5, 6}},
    {"TabsSeparate", "\tone\ttwo", {"", "one", "two"}, {1, 5, 8}},
    {"CaseKept", "The the THE\n", {"The", "the", "THE"}, {}},
    {"Cyrillic1251",
     "\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\n",
     {"\xEF\xF0\xE8\xE2\xE5\xF2", "\xEC\xE8\xF0"},
     {7, 11}},
    {"NoBreakSpace1251Joins", "\xE4\xE0\xA0\xED\xE5\xF2\n", {"\xE4\xE0\xA0\xED\xE5\xF2"}, {}},
    {"NoBreakSpace866Joins", "\xA4\xA0\xFF\xAD\xA5\xE2\n", {"\xA4\xA0\xFF\xAD\xA5\xE2"}, {}},
    {"BoxDrawingBytesAreWordCharacters", "\xC4\xC4\xB3 \x80\xFE", {"\xC4\xC4\xB3", "\x80\xFE"}, {}},
    {"TwentyNineCharacterRun", k29 + "\n", {k29}, {30}},
    {"TwentyNineCharacterRunAtZeroByte", k29, {k29}, {29}},
    {"ThirtyCharacterRunIsCutAndItsSeparatorConsumed", k29 + "b x\n", {k29, "x"}, {31, 33}},
    {"VeryLongRunIsOneWord", std::string(300, 'z') + ",b", {std::string(29, 'z'), "b"}, {301, 302}},
    {"LongRunEndingAtZeroByte", std::string(40, 'q'), {std::string(29, 'q')}, {40}},
    {"LongRunThenSeparators",
     std::string(31, 'r') + "  s",
     {std::string(29, 'r'), "", "s"},
     {32, 33, 34}},
};

void PrintTo(const ScanCase &c, std::ostream *os) {
    *os << c.name;
}

class ScanLine : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanLine, YieldsTheWordsAndEmptyWordsInOrder) {
    const ScanCase &c = GetParam();
    const ScanResult r = scan_line(c.line, sValid_Word_s);
    EXPECT_EQ(r.words, c.words);
    if (!c.positions.empty()) {
        EXPECT_EQ(r.positions, c.positions);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanLine, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase> &info) {
                             return std::string(info.param.name);
                         });

// The classes of all 256 byte values, written out range by range.
struct ByteRange {
    int first, last;
    bool word_char;
};
const ByteRange kClasses[] = {
    {0x00, 0x00, false}, // end of line; the test gives 0
    {0x01, 0x1F, false}, // control characters
    {0x20, 0x20, false}, // space
    {0x21, 0x2C, false}, // ! " # $ % & ' ( ) * + ,
    {0x2D, 0x2D, true},  // hyphen-minus
    {0x2E, 0x2F, false}, // . /
    {0x30, 0x39, false}, // digits
    {0x3A, 0x40, false}, // : ; < = > ? @
    {0x41, 0x5A, true},  // A-Z
    {0x5B, 0x60, true},  // [ \ ] ^ _ `
    {0x61, 0x7A, true},  // a-z
    {0x7B, 0x7F, true},  // { | } ~ and 0x7F
    {0x80, 0xFF, true},  // the whole upper half
};

bool is_word_char(int b) {
    for (const ByteRange &r : kClasses)
        if (b >= r.first && b <= r.last)
            return r.word_char;
    ADD_FAILURE() << "byte " << b << " has no class";
    return false;
}

TEST(ScanValidSymbol, ReturnsTheByteForWordCharactersAndZeroForTheRest) {
    int covered = 0;
    for (const ByteRange &r : kClasses)
        covered += r.last - r.first + 1;
    ASSERT_EQ(covered, 256);

    unsigned char all[256];
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(is_valid_symbol(b, all), is_word_char(b) ? b : 0) << "byte " << b;
}

TEST(ScanValidSymbol, TestsTheByteAtTheGivenPosition) {
    const unsigned char line[] = "a1-";
    EXPECT_EQ(is_valid_symbol(0, line), 'a');
    EXPECT_EQ(is_valid_symbol(1, line), 0);
    EXPECT_EQ(is_valid_symbol(2, line), '-');
}

TEST(ScanBytes, EveryByteValueJoinsOrSplitsAsItsClassSays) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string line = "x"s + static_cast<char>(b) + "y";
        const ScanResult r = scan_line(line, sValid_Word_s);
        if (is_word_char(b))
            EXPECT_EQ(r.words, std::vector<std::string>{line});
        else
            EXPECT_EQ(r.words, (std::vector<std::string>{"x", "y"}));
    }
}

TEST(ScanBounds, PositionAboveSevenHundredFiftyOrNegativeEndsTheLineWithoutReading) {
    // A single zero byte with inaccessible memory on both sides within reach of the positions.
    GuardedBytes after("\0"s, GuardedBytes::kGuardAfter);
    GuardedBytes before("\0"s, GuardedBytes::kGuardBefore);
    for (const GuardedBytes *g : {&after, &before}) {
        for (int pos : {751, 752, 1000, INT_MAX, -1, -2, -750, INT_MIN}) {
            SCOPED_TRACE(pos);
            int index = pos;
            unsigned char *str = not_set();
            EXPECT_EQ(sValid_Word_s(&str, g->data(), &index), SCAN_END);
            EXPECT_EQ(str, nullptr);
            EXPECT_EQ(index, pos);
            str = not_set();
            EXPECT_EQ(sValid_Word_s(&str, g->data(), &index), SCAN_END);
            EXPECT_EQ(str, nullptr);
            EXPECT_EQ(index, pos);
        }
    }
}

TEST(ScanBounds, PositionSevenHundredFiftyIsReadAndAWordRunsOnPastIt) {
    // 750 spaces and "z" at position 750.
    GuardedBytes at(std::string(750, ' ') + "z\0"s, GuardedBytes::kGuardAfter);
    ASSERT_NO_FATAL_FAILURE(
        scan_support::expect_word_then_end(sValid_Word_s, at.data(), 750, "z", 751));

    // A word that begins before the bound is read to its end; the call after it ends the line.
    GuardedBytes across(std::string(745, ' ') + "abcdefghij xyz\0"s, GuardedBytes::kGuardAfter);
    ASSERT_NO_FATAL_FAILURE(
        scan_support::expect_word_then_end(sValid_Word_s, across.data(), 745, "abcdefghij", 756));
}

TEST(ScanBounds, ScanOfAFullLineBufferStopsAtItsZeroByte) {
    // The longest line of a 750-byte line buffer: 749 bytes, the zero byte at 749.
    std::string line;
    while (line.size() < 749)
        line += "word ";
    line.resize(749);
    const ScanResult r = scan_line(line, sValid_Word_s);
    ASSERT_FALSE(r.positions.empty());
    EXPECT_EQ(r.positions.back(), 749);
    EXPECT_EQ(r.words.size(), 150u);
}

TEST(ScanCopyToWord, EmptyOrMissingStringGivesNullAndKeepsTheInput) {
    auto *empty = static_cast<unsigned char *>(std::calloc(1, 1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(sCopyToWord(empty), nullptr);
    EXPECT_EQ(empty[0], 0);
    std::free(empty); // still the caller's
    EXPECT_EQ(sCopyToWord(nullptr), nullptr);
}

TEST(ScanCopyToWord, MovesTheFirstTwentyNineCharactersIntoAFreshBuffer) {
    for (size_t len : {1u, 3u, 28u, 29u, 30u, 40u, 500u}) {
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
        EXPECT_EQ(word_in(out), s.substr(0, 29));
        std::free(out);
    }
}

} // namespace
