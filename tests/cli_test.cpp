// Whole-program tests: run the built lexomat as a child process and compare its standard
// output, standard error and exit code byte for byte. run_lexomat.h tells how to run them under
// another program such as valgrind.
#include "run_lexomat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lexomat_test;

const std::string kTwoWords = "the cat\n";
const std::string kTwoWordsListing = listing({{"the", 1, 0}, {"cat", 1, 0}});

// ---------------------------------------------------------------------------------------------
// Every ending of a run of either program: its output, its message, its exit code, and no
// descriptor left open beyond those the program inherited (counted at its exit by failalloc,
// failalloc.h)

// Stands in a command line for the file that holds the case's text.
const std::string kInput = "<input>";

struct EndingCase {
    const char *name;
    std::vector<std::string> args;
    std::string text;
    unsigned long fail_call; // the calloc call made to fail; 0: none
    Stdout stdout_mode;
    std::string out, err;
    int exit_code;
    Program program = Program::Lexomat;
};

void PrintTo(const EndingCase &c, std::ostream *os) {
    *os << c.name;
}

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsWithItsMessageAndLeavesNothingOpen) {
    const EndingCase &c = GetParam();
    const std::string file = Scratch::get().file(c.text);
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), kInput, file);
    const DescriptorRun r = run_counting_descriptors(args, c.fail_call, c.stdout_mode, c.program);
    expect_run(r.run, c.out, c.err, c.exit_code);
    EXPECT_EQ(r.left_open, inherited_descriptors()) << "descriptors open at exit";
}

std::vector<EndingCase> ending_cases() {
    const Stdout captured = Stdout::Captured;
    const Program all = Program::All;
    // A closed standard output would give its descriptor 1 to the input: a full one keeps it.
    const Stdout lost = kWindows ? Stdout::Closed : Stdout::DevFull;
    const auto [words501, rows501] = distinct_words(501);
    // POSIX opens a directory and fails at the first read; Windows does not open it.
    const std::string directory_error = kWindows ? kOpenFailed : kReadFailed;
    return {
        {"UsageNoArgument", {}, kTwoWords, 0, captured, "", kUsage, 1},
        {"UsageTwoArguments", {kInput, kInput}, kTwoWords, 0, captured, "", kUsage, 1},
        {"UsageThreeArguments", {kInput, kInput, kInput}, kTwoWords, 0, captured, "", kUsage, 1},
        {"OpenFailed", {Scratch::get().fresh_path()}, "", 0, captured, "", kOpenFailed, 2},
        {"ReadFailed", {Scratch::get().dir()}, "", 0, captured, "", directory_error, 2},
        {"NoTable", {kInput}, kTwoWords, 1, captured, "", kNoTable, 3},
        {"NoWordBuffer", {kInput}, kTwoWords, 2, captured, "", kNoMemory, 2},
        {"WordRefused", {kInput}, words501, 0, captured, "", kWordRefused, 4},
        {"Listed", {kInput}, kTwoWords, 0, captured, kTwoWordsListing, kDone, 0},
        {"ListedWithoutClosingMessage", {kInput}, "the cat", 0, captured, kTwoWordsListing, "", 0},
        {"ListingLost", {kInput}, kTwoWords, 0, lost, "", kDone + kWriteFailed, 2},
        // lexomat-all: the same endings, no table to fail before the first word, no refused word.
        // Its first calloc is its index, the next ones hold the words (every one of them fails
        // in the fault tests' sweep).
        {"AllUsage", {}, kTwoWords, 0, captured, "", kUsage, 1, all},
        {"AllUsageTwoArguments", {kInput, kInput}, kTwoWords, 0, captured, "", kUsage, 1, all},
        {"AllOpenFailed", {Scratch::get().fresh_path()}, "", 0, captured, "", kOpenFailed, 2, all},
        {"AllReadFailed", {Scratch::get().dir()}, "", 0, captured, "", directory_error, 2, all},
        {"AllNoIndex", {kInput}, kTwoWords, 1, captured, "", kNoMemory, 2, all},
        {"AllNoWordStorage", {kInput}, kTwoWords, 2, captured, "", kNoMemory, 2, all},
        {"AllListed501Words", {kInput}, words501, 0, captured, listing(rows501), kDone, 0, all},
        {"AllListedWithoutClosingMessage",
         {kInput},
         "the cat",
         0,
         captured,
         kTwoWordsListing,
         "",
         0,
         all},
        {"AllListingLost", {kInput}, kTwoWords, 0, lost, "", kDone + kWriteFailed, 2, all},
    };
}

INSTANTIATE_TEST_SUITE_P(Endings, Ending, ::testing::ValuesIn(ending_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The input file

TEST(InputFile, MissingFileIsNotOpened) {
    // Blanks, quotes and backslashes stay inside the one argument.
    const std::string path = Scratch::get().fresh_path();
    for (const std::string &name : {path, path + " two \"words\" \\", path + "\\"}) {
        SCOPED_TRACE(name);
        expect_run(run_lexomat({name}), "", kOpenFailed, 2);
    }
}

TEST(InputFile, NamesInAnyScriptOpen) {
    // On POSIX a name is its bytes, here UTF-8; Windows opens it by its wide-character name,
    // whatever the ANSI code page. Both programs share the open.
    for (const char *name : {u8"日本-тест.txt", "two words; & more.txt"}) {
        SCOPED_TRACE(name);
        const std::string file = Scratch::get().file("word\n", name);
        for (const Program program : {Program::Lexomat, Program::All}) {
            Options options;
            options.which = program;
            expect_run(run_lexomat({file}, options), listing({{"word", 1, 0}}), kDone, 0);
        }
    }
}

// The runner's command line reaches the program as the arguments it was given: on Windows it is
// one string, quoted as the C runtime splits it again.
TEST(InputFile, ArgumentsReachTheProgramUnchanged) {
    const std::vector<std::string> args = {"plain",    "two words",         "",
                                           "a\"b",     "tab\there",         "dir\\",
                                           "x\\\"y z", "\\\\server\\share", "end\\\\"};
    Options options;
    options.program = ECHO_ARGS_BIN;
    std::string expected;
    for (const std::string &arg : args)
        expected += arg + "\n";
    expect_run(run_lexomat(args, options), expected, "", 0);
}

// ---------------------------------------------------------------------------------------------
// Successful runs: the listing, and whether the closing message is written

const std::vector<Row> kWordsFixtureRows = {
    {"The", 1, 0}, {"cat", 2, 0},  {"-", 2, 512},  {"a", 1, 512},   {"well-known", 1, 0},
    {"pet", 1, 0}, {"sat", 1, 0},  {"on", 1, 0},   {"the", 3, 0},   {"mat", 2, 0},
    {"I", 1, 0},   {"said", 1, 0}, {"cats", 1, 0}, {"mats", 1, 0},  {"e-mail", 1, 0},
    {"x", 1, 512}, {"_", 1, 512},  {"O", 1, 512},  {"Brien", 1, 0}, {"--", 1, 0},
    {"ok", 1, 0}};

TEST(Listing, CountsTheWordsOfAText) {
    expect_run(run_lexomat({FIXTURES_DIR "/words.txt"}), listing(kWordsFixtureRows), kDone, 0);
}

TEST(Listing, CarriageReturnsSeparateLikeLineBreaks) {
    std::string text = read_file(FIXTURES_DIR "/words.txt");
    ASSERT_FALSE(text.empty());
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expect_run(run_lexomat({Scratch::get().file(crlf)}), listing(kWordsFixtureRows), kDone, 0);
}

struct ListingCase {
    const char *name;
    std::string input;
    std::vector<Row> rows;
    std::string err;
};

void PrintTo(const ListingCase &c, std::ostream *os) {
    *os << c.name;
}

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, ListsTheWords) {
    const ListingCase &c = GetParam();
    expect_run(run_lexomat({Scratch::get().file(c.input)}), listing(c.rows), c.err, 0);
}

const std::string kLong40 = kLetters29 + "DEFGHIJKLMN";

std::vector<ListingCase> listing_cases() {
    return {
        {"TwoLines",
         "the cat, the dog\nthe end\n",
         {{"the", 3, 0}, {"cat", 1, 0}, {"dog", 1, 0}, {"end", 1, 0}},
         kDone},
        // The end of the file met by the read after the last line break.
        {"EmptyFile", "", {}, kDone},
        {"SeparatorsOnly", " \t0123456789,.;:!?\"'()+*/<=>@#$%&\n\n  \n", {}, kDone},
        // The end of the file met before a read: no closing message.
        {"SeparatorsOnlyWithoutFinalLineBreak", "  1, 2.", {}, ""},
        {"LastLineWithoutLineBreak",
         "the cat\nthe dog",
         {{"the", 2, 0}, {"cat", 1, 0}, {"dog", 1, 0}},
         ""},
        {"UpperHalfBytesAreWordCharacters",
         "caf\xC3\xA9 \xEF\xF0\xE8\xE2\xE5\xF2 \xFF x\xA0y \xEF\xF0\xE8\xE2\xE5\xF2\n",
         {{"caf\xC3\xA9", 1, 0},
          {"\xEF\xF0\xE8\xE2\xE5\xF2", 2, 0},
          {"\xFF", 1, 512},
          {"x\xA0y", 1, 0}},
         kDone},
        {"MarkupCharactersWrittenUnchanged",
         "[x]\\y^_`{|}~\x7F \"q\";\"r\"\n",
         {{"[x]\\y^_`{|}~\x7F", 1, 0}, {"q", 1, 512}, {"r", 1, 512}},
         kDone},
        // 0x1A is a separator like the other control characters; the file goes on behind it.
        {"ControlZSeparates",
         "the\x1A"
         "cat\x1A\x1A\nthe end\n",
         {{"the", 2, 0}, {"cat", 1, 0}, {"end", 1, 0}},
         kDone},
        // The scanner stops at a zero byte; the rest of that line is not counted.
        {"ZeroByteEndsTheLine",
         bytes("alpha\0beta gamma\ndelta\n"),
         {{"alpha", 1, 0}, {"delta", 1, 0}},
         kDone},
        {"WordOf29Characters", kLetters29 + " " + kLetters29 + "\n", {{kLetters29, 2, 0}}, kDone},
        // A longer run is one word of its first 29 characters; the rest of it is dropped.
        {"RunOf40Characters", kLong40 + " next\n", {{kLetters29, 1, 0}, {"next", 1, 0}}, kDone},
        {"LongRunsAreTheWordOfTheirFirst29",
         kLetters29 + " " + kLong40 + " " + kLetters29 + "D\n",
         {{kLetters29, 3, 0}},
         kDone},
        {"RunOf40CharactersEndsTheFile", "one " + kLong40, {{"one", 1, 0}, {kLetters29, 1, 0}}, ""},
        // A line is read in pieces of 749 bytes; a word across a piece's end is two words.
        {"WordAcrossTheEndOfAPiece",
         std::string(745, ' ') + "abcdefgh\n",
         {{"abcd", 1, 0}, {"efgh", 1, 0}},
         kDone},
        {"LineOfThreePieces",
         std::string(745, ' ') + "abcdefgh" + std::string(741, ' ') + "ijklmnop\nqrst\n",
         {{"abcd", 1, 0}, {"efgh", 1, 0}, {"ijkl", 1, 0}, {"mnop", 1, 0}, {"qrst", 1, 0}},
         kDone},
        {"LineOf749BytesAndItsLineBreak",
         std::string(744, ' ') + "abcde\nabcde\n",
         {{"abcde", 2, 0}},
         kDone},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingTest, ::testing::ValuesIn(listing_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Limits of the table: 500 distinct words, 32767 occurrences of one word

TEST(TableLimit, FiveHundredDistinctWordsAreListed) {
    {
        SCOPED_TRACE("500 words, one repeated before the 500th, separators after it");
        auto [text, rows] = distinct_words(499);
        text += word_number(0) + " " + word_number(499) + "\n, 123 .\n";
        rows[0].freq = 2;
        rows.push_back({word_number(499), 1, 0});
        expect_run(run_lexomat({Scratch::get().file(text)}), listing(rows), kDone, 0);
    }
    {
        SCOPED_TRACE("500 words of 29 characters");
        const auto [text, rows] = distinct_words(500, std::string(26, 'z'));
        expect_run(run_lexomat({Scratch::get().file(text)}), listing(rows), kDone, 0);
    }
}

TEST(TableLimit, AnyWordAfterThe500thIsRefused) {
    const std::string text = distinct_words(500).first;
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"a new word", text + "new\n"},
        {"a word already counted", text + word_number(7) + "\n"},
        {"the 500th word again", text + word_number(499)},
        {"a word behind a byte 0x1A", text + "\x1A"
                                             "new\n"},
    };
    for (const auto &[name, input] : cases) {
        SCOPED_TRACE(name);
        expect_run(run_lexomat({Scratch::get().file(input)}), "", kWordRefused, 4);
    }
}

TEST(FrequencyLimit, ListsUpTo32767Occurrences) {
    const std::string text = "first\n" + repeat("the the the the\n", 32767 / 4) + "the the the\n";
    expect_run(run_lexomat({Scratch::get().file(text)}),
               listing({{"first", 1, 0}, {"the", 32767, 0}}), kDone, 0);
}

TEST(FrequencyLimit, The32768thOccurrenceIsRefused) {
    const std::string text = "first\n" + repeat("the the the the\n", 32768 / 4) + "last\n";
    expect_run(run_lexomat({Scratch::get().file(text)}), "", kWordRefused, 4);
}

// ---------------------------------------------------------------------------------------------
// Memory: every word buffer is released before the next, so the peak memory of a run does not
// grow with the input. A run over 20 MiB of separators (one empty word each) is compared with a
// run over a tiny file, which takes out what an emulator needs for itself and, on Linux, the
// test process's own memory that a forked child starts with. (That is why this test lives here
// and not beside the fault tests, whose cases hold tens of MiB.)

TEST(Memory, PeakDoesNotGrowWithTheInput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps released blocks in quarantine; its leak check "
                    "stands in for this test";
#endif
    if (const char *wrapper = std::getenv("LEXOMAT_WRAPPER"); wrapper != nullptr && *wrapper)
        GTEST_SKIP() << "the peak of a run under LEXOMAT_WRAPPER is the wrapper's";
    const std::string tiny = Scratch::get().file("the cat\n");
    std::string big;
    {
        const std::string line = repeat(" ,.;0123456789\t", 49) + " \n";
        const std::string text = repeat(line, (20 << 20) / static_cast<int>(line.size()));
        big = Scratch::get().file(text);
    } // the text is released before the runs, so that the child starts as small as with tiny
    const auto large_run = run_lexomat({big});
    expect_run(large_run, kEmptyListing, kDone, 0);
    const auto small_run = run_lexomat({tiny});
    expect_run(small_run, listing({{"the", 1, 0}, {"cat", 1, 0}}), kDone, 0);
    if (large_run.peak_kib == 0 || small_run.peak_kib == 0)
        GTEST_SKIP() << "the system reports no peak memory of a child";
    EXPECT_LT(large_run.peak_kib - small_run.peak_kib, 4 * 1024)
        << "peak KiB over 20 MiB: " << large_run.peak_kib << ", over 8 bytes "
        << small_run.peak_kib;
}

// ---------------------------------------------------------------------------------------------
// Writing the listing fails

struct WriteCase {
    const char *name;
    Stdout stdout_mode;
    std::string input;
    std::string err; // the closing message, if any, comes before the write failure
    Program program = Program::Lexomat;
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.name;
}

class WriteFailureTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailureTest, ReportsTheLostListing) {
    const WriteCase &c = GetParam();
    if (kWindows && c.stdout_mode == Stdout::DevFull)
        GTEST_SKIP() << "Windows has no device that is always full, like /dev/full";
    Options options;
    options.stdout_mode = c.stdout_mode;
    options.which = c.program;
    expect_run(run_lexomat({Scratch::get().file(c.input)}, options), "", c.err, 2);
}

std::vector<WriteCase> write_cases() {
    // About 20 kB of listing: more than the output buffer holds.
    const std::string large = distinct_words(500, std::string(26, 'z')).first;
    const std::string larger = distinct_words(3500, std::string(26, 'z')).first;
    return {
        {"DevFullSmall", Stdout::DevFull, "the cat\n", kDone + kWriteFailed},
        {"DevFullNoClosingMessage", Stdout::DevFull, "the cat", kWriteFailed},
        {"DevFullLarge", Stdout::DevFull, large, kDone + kWriteFailed},
        {"ClosedSmall", Stdout::Closed, "the cat\n", kDone + kWriteFailed},
        {"ClosedNoClosingMessage", Stdout::Closed, "the cat", kWriteFailed},
        {"ClosedLarge", Stdout::Closed, large, kDone + kWriteFailed},
        // lexomat-all writes its rows in blocks of 64 KiB: a listing of about 150 kB fails in
        // the middle of its rows.
        {"AllDevFullSmall", Stdout::DevFull, "the cat", kWriteFailed, Program::All},
        {"AllDevFullLarge", Stdout::DevFull, larger, kDone + kWriteFailed, Program::All},
        {"AllClosedSmall", Stdout::Closed, "the cat\n", kDone + kWriteFailed, Program::All},
        {"AllClosedLarge", Stdout::Closed, larger, kDone + kWriteFailed, Program::All},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailureTest, ::testing::ValuesIn(write_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Rows of distinct words whose listing, without its two closing line breaks, is `size` bytes.
std::vector<Row> rows_listed_in(std::size_t size) {
    std::vector<Row> rows;
    std::size_t left = size - kHeader.size();
    while (left > 0) {
        const int number = static_cast<int>(rows.size()) + 1;
        // A row is its number, the word and 8 bytes: quotes, semicolons, "1", "0", line break.
        const std::size_t fixed = std::to_string(number).size() + 8;
        const std::size_t least_next = std::to_string(number + 1).size() + 8 + 3;
        std::size_t word = std::min<std::size_t>(29, left - fixed);
        const std::size_t rest = left - fixed - word;
        if (rest != 0 && rest < least_next)
            word -= least_next - rest; // leave room for a word of 3 characters
        rows.push_back({word_number(number - 1) + std::string(word - 3, 'z'), 1, 0});
        left -= fixed + word;
    }
    return rows;
}

// stdio drops a buffer whose write failed and goes on, so a loss may show in the stream's error
// flag alone. A listing that fills the output buffer to its last byte, written into a full
// non-blocking pipe, fails at its last byte, and the flush after it has nothing left to write.
// stdio sizes the buffer by the pipe's block size, up to BUFSIZ (glibc): each is tried.
TEST(WriteFailure, ListingDroppedByAFullNonBlockingPipe) {
    if (kWindows)
        GTEST_SKIP() << "needs a non-blocking POSIX pipe as standard output";
    const std::size_t block = static_cast<std::size_t>(pipe_block_size());
    std::vector<std::size_t> sizes = {BUFSIZ, 4096};
    if (block > 0 && block < BUFSIZ)
        sizes.push_back(block);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("output buffer of " + std::to_string(size) + " bytes");
        const std::vector<Row> rows = rows_listed_in(size - 1);
        ASSERT_EQ(listing(rows).size(), size + 1);
        std::string text;
        for (const Row &row : rows)
            text += row.word + "\n";
        Options options;
        options.stdout_mode = Stdout::FullPipe;
        expect_run(run_lexomat({Scratch::get().file(text)}, options), "", kDone + kWriteFailed, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Allocation failures, made with the failalloc library: the first calloc of a run makes the
// table, every later one a word buffer (one per scanner call, the end of a line included). The
// endings above and the sweep of the fault tests make each of them fail.

TEST(AllocationFailure, EveryScannerCallTakesOneWordBuffer) {
    const unsigned long for_empty = count_callocs(Scratch::get().file(""), kEmptyListing, kDone);
    EXPECT_GE(for_empty, 1u); // the table
    // Empty words take their buffer too, however the program is optimised.
    const struct {
        std::string text, listing;
        unsigned long scanner_calls;
    } cases[] = {
        {kTwoWords, kTwoWordsListing, 3},                       // the, cat, end of line
        {"a,,b\n", listing({{"a", 1, 512}, {"b", 1, 512}}), 4}, // a, empty, b, end
        {",\n;\n", kEmptyListing, 6},                           // two empty words a line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_callocs(Scratch::get().file(c.text), c.listing, kDone) - for_empty,
                  c.scanner_calls);
    }
}

} // namespace
