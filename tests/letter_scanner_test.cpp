// Unit tests of the letter-only word scanner sValid_Word (SIMPSCAN.h), on its own and side by
// side with the simple scanner sValid_Word_s where the two cut a line differently.
//
// Cyrillic text is written as byte escapes: code page 1251 unless a case says otherwise.
#include "SIMPSCAN.h"
#include "scan_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using scan_support::GuardedBytes;
using scan_support::not_set;
using scan_support::scan_line;
using scan_support::Scanner;
using scan_support::ScanResult;
using scan_support::word_in;

// Binds a language and a code table to sValid_Word, giving the three-argument shape that scan_line
// drives. Both values are captured by copy, so the scanner stays usable after this function
// returns.
Scanner letters(int language, int code_table) {
    return [language, code_table](unsigned char **str, const unsigned char *line, int *index) {
        return sValid_Word(str, line, index, language, code_table);
    };
}

// sValid_Word_s takes neither a language nor a code table and already has the three-argument
// shape, so nothing needs binding.
Scanner simple() {
    return sValid_Word_s;
}

// The longest word a scanner hands out: 29 bytes and the closing zero fill the 30 bytes of
// SCAN_WORD_SIZE.
const std::string k29(29, 'a');
// The same length in a byte that is a letter in all three known code tables, to show that the cut
// falls at 29 for Cyrillic too.
const std::string kCyr29(29, '\xE0');

struct LetterCase {
    const char *name;
    // A std::string, so that a case can hold bytes after a zero byte. Such literals need the s
    // suffix, since a plain literal would be cut at its first zero.
    std::string line;
    // Language 1 accepts Latin letters only, 7 Cyrillic only, and any other value both. The code
    // table (866, 1251 or -2) decides which upper-half bytes are Cyrillic; under any other table
    // none are.
    int language, code_table;
    std::vector<std::string> words;
    // The index after each call: one past the separator that ended the word, or on the zero byte
    // itself, which is not passed. For "ab\0cd" it is 2, for "abc123\n" it is 4 after "abc" and
    // then grows by one for each empty word.
    std::vector<int> positions; // checked when given
};

// GoogleTest finds this overload through the type's namespace and prints a failing case by its
// name.
void PrintTo(const LetterCase &c, std::ostream *os) {
    *os << c.name;
}

// A separator directly after another one yields an empty word. Letters beyond the 29th are skipped
// along with the separator after them: in k29 + "b-x\n" the hyphen stands at 30, so the first call
// ends at 31, and "x" with its line break ends at 33. Some literals are split in two because a hex
// escape would otherwise take the following letters a to f as further digits.
const LetterCase kLetterCases[] = {
    {"EmptyLine", "", 0, 1251, {}, {}},
    {"ZeroByteFirst", "\0abc"s, 0, 1251, {}, {}},
    {"LineBreakOnly", "\n", 1, 1251, {""}, {1}},
    {"ZeroByteEndsTheLine", "ab\0cd"s, 1, 1251, {"ab"}, {2}},
    {"SeparatorsBeforeWord", "  x", 1, 1251, {"", "", "x"}, {1, 2, 3}},
    {"DigitsSeparate", "abc123\n", 1, 1251, {"abc", "", "", ""}, {4, 5, 6, 7}},
    {"PunctuationSeparates", "the cat, the dog\n", 0, 866, {"the", "cat", "", "the", "dog"}, {}},
    {"LatinBounds", "@AZ[`az{", 1, 1251, {"", "AZ", "", "az"}, {1, 4, 5, 8}},
    {"CaseKept",
     "The \xCC\xE8\xF0 \xEC\xC8\xD0\n",
     0,
     1251,
     {"The", "\xCC\xE8\xF0", "\xEC\xC8\xD0"},
     {}},
    {"Russian1251LettersAndNonLetters",
     "\xA7\xA8\xA9\xB7\xB8\xB9\xBF\xC0\xDF\xE0\xFF",
     7,
     1251,
     {"", "\xA8", "", "\xB8", "", "\xC0\xDF\xE0\xFF"},
     {1, 3, 4, 6, 7, 11}},
    {"Russian866LettersAndNonLetters",
     "\x7F\x80\xAF\xB0\xDF\xE0\xF1\xF2\xFF",
     7,
     866,
     {"", "\x80\xAF", "", "\xE0\xF1", ""},
     {1, 4, 5, 8, 9}},
    {"TableMinus2EndsBefore0xFF",
     "\xBF\xC0\xDF\xFE\xFF\xC1",
     7,
     -2,
     {"", "\xC0\xDF\xFE", "\xC1"},
     {}},
    {"LanguageOneIgnoresTheCodeTable", "Q\xC0Q", 1, 1251, {"Q", "Q"}, {}},
    {"RussianUnderUnknownTableHasNoLetters", "ab\xE0\n", 7, 0, {"", "", "", ""}, {}},
    {"OtherLanguageUnderUnknownTableKeepsLatin",
     "ab\xE0\xE1"
     "cd",
     0,
     -1,
     {"ab", "", "cd"},
     {}},
    {"TwentyNineLetters", k29 + "\n", 1, 1251, {k29}, {30}},
    {"TwentyNineLettersAtZeroByte", kCyr29, 7, 1251, {kCyr29}, {29}},
    {"ThirtyLettersCutAndSeparatorConsumed", k29 + "b-x\n", 1, 1251, {k29, "x"}, {31, 33}},
    {"LongRunAtZeroByte", std::string(40, '\xE0'), 7, 1251, {kCyr29}, {40}},
    {"LongRunThenSeparators",
     std::string(31, 'r') + "  s",
     0,
     866,
     {std::string(29, 'r'), "", "s"},
     {32, 33, 34}},
    {"LongMixedRun",
     std::string(20, 'a') + std::string(20, '\xC0') + ".b",
     0,
     -2,
     {std::string(20, 'a') + std::string(9, '\xC0'), "b"},
     {41, 42}},
};

class LetterScan : public ::testing::TestWithParam<LetterCase> {};

TEST_P(LetterScan, YieldsTheWordsAndEmptyWordsInOrder) {
    const LetterCase &c = GetParam();
    const ScanResult r = scan_line(c.line, letters(c.language, c.code_table));
    EXPECT_EQ(r.words, c.words);
    // An empty list means that the case does not pin positions; the words are still compared.
    if (!c.positions.empty()) {
        EXPECT_EQ(r.positions, c.positions);
    }
}

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, LetterScan, ::testing::ValuesIn(kLetterCases),
                         [](const ::testing::TestParamInfo<LetterCase> &info) {
                             return std::string(info.param.name);
                         });

// Lines that the two scanners cut differently.
struct BothCase {
    const char *name;
    std::string line;
    // Passed to the letter-only scanner alone; the simple scanner's words must not depend on them.
    int language, code_table;
    std::vector<std::string> simple_words;
    std::vector<std::string> letter_words;
};

void PrintTo(const BothCase &c, std::ostream *os) {
    *os << c.name;
}

// These three bytes show how far the result hangs on the table: a whole word under 866, an empty
// word and then "\xA8\xE0" under 1251, and two empty words and then "\xE0" under -2.
const std::string kMir866 = "\xAC\xA8\xE0"; // the same word in code page 866

// LatinAndCyrillicJoinUnderLanguage0 gives equal lists on purpose of comparison: the two cases
// after it scan the same line under languages 1 and 7, where the letter-only scanner breaks the
// joined word apart.
const BothCase kBothCases[] = {
    {"HyphenMinus", "well-known\n", 1, 1251, {"well-known"}, {"well", "known"}},
    {"LoneHyphenMinus", "a - b", 0, 1251, {"a", "-", "b"}, {"a", "", "", "b"}},
    {"LowLine", "snake_case", 1, 1251, {"snake_case"}, {"snake", "case"}},
    {"Brackets", "[x]", 1, 1251, {"[x]"}, {"", "x"}},
    {"AsciiAboveTheLetters",
     "{a}b~c`d|e\\f^g\x7Fh",
     0,
     1251,
     {"{a}b~c`d|e\\f^g\x7Fh"},
     {"", "a", "b", "c", "d", "e", "f", "g", "h"}},
    {"UpperHalfUnderEnglish",
     "a\x80\xC0\xE0\xFF"
     "b",
     1,
     1251,
     {"a\x80\xC0\xE0\xFF"
      "b"},
     {"a", "", "", "", "b"}},
    {"RussianOnLatinText", "abc", 7, 1251, {"abc"}, {"", "", ""}},
    {"RussianOnLatinTextWithBreak", "ab cd\n", 7, 866, {"ab", "cd"}, {"", "", "", "", "", ""}},
    {"UnknownCodeTable", "\xE0\xE1 ab", 0, 0, {"\xE0\xE1", "ab"}, {"", "", "", "ab"}},
    {"RussianUnderUnknownCodeTable",
     "\xE0\xE1 ab",
     7,
     1252,
     {"\xE0\xE1", "ab"},
     {"", "", "", "", ""}},
    {"NoBreakSpace1251",
     "\xE4\xE0\xA0\xED\xE5\xF2",
     7,
     1251,
     {"\xE4\xE0\xA0\xED\xE5\xF2"},
     {"\xE4\xE0", "\xED\xE5\xF2"}},
    {"NoBreakSpace866",
     kMir866 + "\xFF" + kMir866,
     7,
     866,
     {kMir866 + "\xFF" + kMir866},
     {kMir866, kMir866}},
    {"BoxDrawing866", "\xC4\xC4\xB3\xA0", 0, 866, {"\xC4\xC4\xB3\xA0"}, {"", "", "", "\xA0"}},
    {"Word866Under1251", kMir866, 7, 1251, {kMir866}, {"", "\xA8\xE0"}},
    {"Word866UnderMinus2", kMir866, 0, -2, {kMir866}, {"", "", "\xE0"}},
    {"Word1251Under866",
     "\xF1\xFA\xE5\xE7\xE4",
     7,
     866,
     {"\xF1\xFA\xE5\xE7\xE4"},
     {"\xF1", "\xE5\xE7\xE4"}},
    {"Word1251UnderMinus2", "\xA8\xEB\xEA\xE0", 7, -2, {"\xA8\xEB\xEA\xE0"}, {"", "\xEB\xEA\xE0"}},
    {"WordMinus2Under866",
     "\xC0\xDF\xFE\xFF\xC1",
     7,
     866,
     {"\xC0\xDF\xFE\xFF\xC1"},
     {"", "", "", "", ""}},
    {"LatinAndCyrillicJoinUnderLanguage0",
     "abc\xE0\xE1"
     "d x",
     0,
     1251,
     {"abc\xE0\xE1"
      "d",
      "x"},
     {"abc\xE0\xE1"
      "d",
      "x"}},
    {"LatinAndCyrillicUnderEnglish",
     "abc\xE0\xE1"
     "d x",
     1,
     1251,
     {"abc\xE0\xE1"
      "d",
      "x"},
     {"abc", "", "d", "x"}},
    {"LatinAndCyrillicUnderRussian",
     "abc\xE0\xE1"
     "d x",
     7,
     1251,
     {"abc\xE0\xE1"
      "d",
      "x"},
     {"", "", "", "\xE0\xE1", "", ""}},
    {"LongRunWithHyphen", k29 + "aa-b", 1, 1251, {k29}, {k29, "b"}},
};

class BothScanners : public ::testing::TestWithParam<BothCase> {};

TEST_P(BothScanners, CutTheLineAsTheirWordCharactersSay) {
    const BothCase &c = GetParam();
    // Each scanner gets its own pass over the whole line, so neither result can affect the other.
    EXPECT_EQ(scan_line(c.line, simple()).words, c.simple_words) << "sValid_Word_s";
    EXPECT_EQ(scan_line(c.line, letters(c.language, c.code_table)).words, c.letter_words)
        << "sValid_Word, language " << c.language << ", code table " << c.code_table;
}

INSTANTIATE_TEST_SUITE_P(Lines, BothScanners, ::testing::ValuesIn(kBothCases),
                         [](const ::testing::TestParamInfo<BothCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(LetterScanner, EveryLanguageOtherThanOneAndSevenSelectsBoth) {
    // Neighbours of 1 and 7 and the extremes of int. Language 1 would end the first word at \x80
    // and language 7 would turn the q into an empty word, so "q\x80" in one piece shows that both
    // alphabets are active.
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
    // The position is carried from one call to the next, so each row below starts where the
    // previous one stopped.
    int index = 0;
    unsigned char *str = nullptr;
    // Language 1 stops at \xE0 and steps over it to 3. Language 7 under 1251 then takes \xE1 and
    // the space, reaching 5. Under 866 the Latin c is a separator, giving an empty word at 6.
    // Language 0 joins d with \xA0, a letter in 866, and stops on the zero byte at 8.
    const struct {
        int language, code_table;
        std::string word;
        int position;
    } calls[] = {{1, 1251, "ab", 3}, {7, 1251, "\xE1", 5}, {7, 866, "", 6}, {0, 866, "d\xA0", 8}};
    for (const auto &call : calls) {
        // A failed call must end the test here, before str is read and freed below.
        ASSERT_EQ(sValid_Word(&str, line, &index, call.language, call.code_table), SCAN_DONE);
        EXPECT_EQ(word_in(str), call.word);
        EXPECT_EQ(index, call.position);
        // The caller owns each word, empty ones included, and releases it with free.
        std::free(str);
    }
    EXPECT_EQ(sValid_Word(&str, line, &index, 0, 866), SCAN_END);
}

TEST(LetterScanner, PositionAboveBoundOrNegativeEndsTheLineWithoutReading) {
    // The smallest refused position is 751, one above SCAN_LINE_BOUND.
    for (int position : {751, 752, 1000, 4000, INT_MAX, -1, -4, -750, -4000, INT_MIN}) {
        SCOPED_TRACE("position " + std::to_string(position));
        // A letter in a one-byte line; the guard page lies on the side the position points to.
        const GuardedBytes line("a", position > 0 ? GuardedBytes::kGuardAfter
                                                  : GuardedBytes::kGuardBefore);
        int index = position;
        // The second call shows that the end is repeatable: a refused position is left as it was,
        // so a caller that goes on calling gets SCAN_END again.
        for (int call = 0; call < 2; ++call) {
            unsigned char *str = not_set();
            EXPECT_EQ(sValid_Word(&str, line.data(), &index, 0, 1251), SCAN_END);
            EXPECT_EQ(str, nullptr);
            EXPECT_EQ(index, position);
        }
    }
}

// Position 750 is still read; the bound is tested once, at the start of a call, so a word that
// begins at or before it runs on past it, and the call after it ends the line.
TEST(LetterScanner, BoundIsTestedAtTheStartOfACallOnly) {
    // The space at 756 is the only separator, and letters follow it at 757 to 759.
    std::string bytes(760, 'a');
    bytes[756] = ' ';
    // An array of exactly 761 bytes, the closing zero included, so that a memory checker can
    // notice a read beyond the line.
    const std::unique_ptr<unsigned char[]> line(new unsigned char[bytes.size() + 1]);
    std::memcpy(line.get(), bytes.c_str(), bytes.size() + 1);

    // From 745 the word has 11 letters and from 750 it has 6, both short enough to escape the cut
    // at 29. Either way the space is consumed and the index becomes 757, above the bound, so the
    // next call ends the line although letters remain.
    for (int start : {745, 750}) {
        SCOPED_TRACE("start " + std::to_string(start));
        // Letters at 757 and after are not read.
        ASSERT_NO_FATAL_FAILURE(scan_support::expect_word_then_end(
            letters(1, 1251), line.get(), start, std::string(static_cast<size_t>(756 - start), 'a'),
            757));
    }
    // A letter does stand at 751, so here the bound alone ends the line, not a zero byte.
    int index = 751;
    unsigned char *str = not_set();
    EXPECT_EQ(sValid_Word(&str, line.get(), &index, 1, 1251), SCAN_END);
    EXPECT_EQ(str, nullptr);
    EXPECT_EQ(index, 751);
}

} // namespace
