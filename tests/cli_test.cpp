// Whole-program tests: run the built lexomat as a child process and compare its standard
// output, standard error and exit code byte for byte with what the model of the program
// (program_model.h) or a case's own rows say. run_lexomat.h tells how to run them under another
// program such as valgrind.
#include "named_cases.h"
#include "run.h"
#include "run_in_process.h"
#include "run_lexomat.h"
#include "same_text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace lexomat_test;

const std::string kTwoWords = "the cat\n";
const std::string kTwoWordsListing = listing({{"the", 1, 0}, {"cat", 1, 0}});
const std::string kDone = message::done;
const std::string kDoneThenWriteFailed = kDone + message::write_failed;

// ---------------------------------------------------------------------------------------------
// Every ending of a run: its output, its message, its exit code, and no descriptor left open
// beyond those lexomat inherited (counted at its exit by failalloc, failalloc.h). Each ending is
// also run in this process, twice, through the program's run function with streams of its own:
// every block from calloc is released, every descriptor it opened closed, and nothing reaches
// this process's standard output or error.

// Stands in a command line for the file that holds the case's text.
const std::string kInput = "<input>";

struct EndingCase {
    const char *name;
    const Program *program;
    std::vector<std::string> args;
    std::string text;
    unsigned long fail_call; // the calloc call made to fail; 0: none
    bool listing_lost;       // the listing goes where it cannot be written
    std::string out, err;
    int exit_code;
};

class Ending : public ::testing::TestWithParam<EndingCase> {
  protected:
    std::vector<std::string> arguments() const {
        std::vector<std::string> args = GetParam().args;
        std::replace(args.begin(), args.end(), kInput, Scratch::get().file(GetParam().text));
        return args;
    }
};

TEST_P(Ending, EndsWithItsMessageAndLeavesNothingOpen) {
    const EndingCase &c = GetParam();
    // A closed standard output would give its descriptor 1 to the input: a full one keeps it.
    const Stdout lost = kWindows ? Stdout::Closed : Stdout::DevFull;
    const DescriptorRun r = run_counting_descriptors(
        arguments(), c.fail_call, c.listing_lost ? lost : Stdout::Captured, *c.program);
    expect_run(r.run, c.out, c.err, c.exit_code);
    EXPECT_EQ(r.left_open, inherited_descriptors()) << "descriptors open at exit";
}

TEST_P(Ending, InProcessTwiceReleasesEverythingAndWritesOnlyItsStreams) {
    const EndingCase &c = GetParam();
    const std::vector<std::string> args = arguments();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round) + " in this process");
        const InProcessRun r =
            run_in_process(*c.program, args, c.fail_call, c.listing_lost, Scratch::get().dir());
        LEXOMAT_EXPECT_SAME_TEXT(r.out, c.out) << "the listing";
        LEXOMAT_EXPECT_SAME_TEXT(r.err, c.err) << "the message";
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.live_blocks, 0) << "blocks from calloc not released";
        EXPECT_EQ(r.descriptors_left, 0) << "descriptors left open";
        EXPECT_EQ(r.own_out, "") << "on this process's standard output";
        EXPECT_EQ(r.own_err, "") << "on this process's standard error";
    }
}

// lexomat-all on seven threads, with blocks of 100 and of 3 bytes.
const Program kSevenJobs = programs::all_counting("--jobs=7", "100", "parts");
const Program kSevenJobsTinyBlocks = programs::all_counting("--jobs=7", "3", "tables");

std::vector<EndingCase> ending_cases() {
    const Program *lexomat = &kLexomat, *all = &kAll, *seven = &kSevenJobs;
    const auto [words_over, rows_over] = distinct_words(program_model::kTableWords + 1);
    // lexomat-all's index of 1024 slots grows at the 513th distinct word and at the 1025th.
    const auto [words_513, rows_513] = distinct_words(513);
    const auto [words_1025, rows_1025] = distinct_words(1025);
    const std::string none = Scratch::get().fresh_path(), folder = Scratch::get().dir();
    namespace m = message;
    namespace x = exit_code;
    // POSIX opens a directory and fails at the first read; Windows does not open it.
    const char *directory_error = kWindows ? m::open_failed : m::read_failed;
    const std::string done = kDone, lost = kDoneThenWriteFailed, listed = kTwoWordsListing;
    // clang-format off
    return {
        // name, program, arguments, text, calloc failing, listing lost, out, err, exit code
        {"UsageNoArgument", lexomat, {}, kTwoWords, 0, false, "", lexomat->usage, x::usage},
        {"UsageTwoArguments", lexomat, {kInput, kInput}, kTwoWords, 0, false, "",
         lexomat->usage, x::usage},
        {"UsageThreeArguments", lexomat, {kInput, kInput, kInput}, kTwoWords, 0, false, "",
         lexomat->usage, x::usage},
        {"OpenFailed", lexomat, {none}, "", 0, false, "", m::open_failed, x::io_or_memory},
        {"ReadFailed", lexomat, {folder}, "", 0, false, "", directory_error, x::io_or_memory},
        {"NoTable", lexomat, {kInput}, kTwoWords, 1, false, "", m::no_table, x::no_table},
        {"NoWordBuffer", lexomat, {kInput}, kTwoWords, 2, false, "", m::no_memory, x::io_or_memory},
        {"WordRefused", lexomat, {kInput}, words_over, 0, false, "", m::word_refused,
         x::word_refused},
        {"Listed", lexomat, {kInput}, kTwoWords, 0, false, listed, done, x::success},
        {"ListedWithoutClosingMessage", lexomat, {kInput}, "the cat", 0, false, listed, "",
         x::success},
        {"ListingLost", lexomat, {kInput}, kTwoWords, 0, true, "", lost, x::io_or_memory},
        // lexomat-all: the same endings, no table to fail before the first word, no refused
        // word, a usage message of its own (its options are in all_test.cpp). Its first calloc
        // is the slots of its blocks, the second its first block, the third its index, the
        // fourth the first chunk of its words, the fifth the grown index at the 513th distinct
        // word (every one of them fails in the fault tests' sweep).
        {"AllUsage", all, {}, kTwoWords, 0, false, "", all->usage, x::usage},
        {"AllOpenFailed", all, {none}, "", 0, false, "", m::open_failed, x::io_or_memory},
        {"AllReadFailed", all, {folder}, "", 0, false, "", directory_error, x::io_or_memory},
        {"AllNoBlockSlots", all, {kInput}, kTwoWords, 1, false, "", m::no_memory,
         x::io_or_memory},
        {"AllNoBlock", all, {kInput}, kTwoWords, 2, false, "", m::no_memory, x::io_or_memory},
        {"AllNoIndex", all, {kInput}, kTwoWords, 3, false, "", m::no_memory, x::io_or_memory},
        {"AllNoWordStorage", all, {kInput}, kTwoWords, 4, false, "", m::no_memory,
         x::io_or_memory},
        {"AllListedPastTheTable", all, {kInput}, words_over, 0, false, listing(rows_over), done,
         x::success},
        {"AllIndexGrown", all, {kInput}, words_513, 0, false, listing(rows_513), done, x::success},
        {"AllIndexGrownTwice", all, {kInput}, words_1025, 0, false, listing(rows_1025), done,
         x::success},
        {"AllNoGrownIndex", all, {kInput}, words_513, 5, false, "", m::no_memory,
         x::io_or_memory},
        {"AllListedWithoutClosingMessage", all, {kInput}, "the cat", 0, false, listed, "",
         x::success},
        {"AllListingLost", all, {kInput}, kTwoWords, 0, true, "", lost, x::io_or_memory},
        // On seven threads with blocks of 100 bytes the same endings: every calloc failing is
        // "No Memory.": the first, the slots of the blocks; the fourth, the first block; the
        // twelfth, with threads counting, a later block or the index or words of a thread's
        // table, whichever the threads' timing makes twelfth. Only the program's own calls are
        // counted, on every platform (failalloc.h).
        {"AllSevenJobsListed", seven, {kInput}, words_over, 0, false, listing(rows_over), done,
         x::success},
        {"AllSevenJobsWithoutClosingMessage", &kSevenJobsTinyBlocks, {"--jobs=7", kInput},
         "the cat\nthe cat", 0, false, listing({{"the", 2, 0}, {"cat", 2, 0}}), "", x::success},
        {"AllSevenJobsOpenFailed", seven, {none}, "", 0, false, "", m::open_failed,
         x::io_or_memory},
        {"AllSevenJobsReadFailed", seven, {folder}, "", 0, false, "", directory_error,
         x::io_or_memory},
        {"AllSevenJobsNoSlots", seven, {kInput}, words_over, 1, false, "", m::no_memory,
         x::io_or_memory},
        {"AllSevenJobsNoFirstBlock", seven, {kInput}, words_over, 4, false, "", m::no_memory,
         x::io_or_memory},
        {"AllSevenJobsNoMemoryLater", seven, {kInput}, words_over, 12, false, "", m::no_memory,
         x::io_or_memory},
        {"AllSevenJobsListingLost", seven, {kInput}, words_over, 0, true, "", lost,
         x::io_or_memory},
    };
    // clang-format on
}

LEXOMAT_NAMED_CASES(Endings, Ending, ::testing::ValuesIn(ending_cases()));

// ---------------------------------------------------------------------------------------------
// The input file

TEST(InputFile, MissingFileIsNotOpened) {
    // Blanks, quotes and backslashes stay inside the one argument.
    const std::string path = Scratch::get().fresh_path();
    for (const std::string &name : {path, path + " two \"words\" \\", path + "\\"}) {
        SCOPED_TRACE(name);
        expect_run(run_lexomat({name}), "", message::open_failed, exit_code::io_or_memory);
    }
}

TEST(InputFile, NamesInAnyScriptOpen) {
    // On POSIX a name is its bytes, here UTF-8; Windows opens it by its wide-character name,
    // whatever the ANSI code page. Both programs share the open.
    for (const char *name : {u8"日本-тест.txt", "two words; & more.txt"}) {
        SCOPED_TRACE(name);
        const std::string file = Scratch::get().file("word\n", name);
        for (const Program *which : programs::kEvery) {
            Options options;
            options.which = which;
            expect_run(run_lexomat({file}, options), listing({{"word", 1, 0}}), kDone,
                       exit_code::success);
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
    options.binary = ECHO_ARGS_BIN;
    std::string expected;
    for (const std::string &arg : args)
        expected += arg + "\n";
    expect_run(run_lexomat(args, options), expected, "", 0);
}

// A child that outlives its timeout is killed with every process it started: a shell that
// starts a second sleeping process and sleeps itself, both long past a timeout of one second.
TEST(Runner, ATimedOutChildIsKilledWithItsProcessGroup) {
    if (kWindows)
        GTEST_SKIP() << "the child here is a POSIX shell; on Windows a job object ends the child "
                        "and what it started";
    const std::string pid_file = Scratch::get().fresh_path();
    ChildCommand child;
    child.command = {"/bin/sh", "-c", "sleep 300 & echo $! > '" + pid_file + "'; sleep 300"};
    child.environment = current_environment();
    child.out_path = Scratch::get().fresh_path();
    child.err_path = Scratch::get().fresh_path();
    child.timeout_seconds = 1;
    std::string start_failure;
    const lexomat_test::Run run = run_child(child, start_failure);
    ASSERT_EQ(start_failure, "");
    EXPECT_TRUE(run.timed_out);
    const std::string pid = read_file(pid_file);
    ASSERT_FALSE(pid.empty()) << "the shell wrote no process number";
    // Gone, or a zombie that no parent has reaped yet, within a few seconds of the kill.
    const std::string stat_path = "/proc/" + std::to_string(std::atol(pid.c_str())) + "/stat";
    const auto ended = [&stat_path](std::string &stat) {
        stat = read_file(stat_path);
        const std::size_t name_end = stat.rfind(')');
        return stat.empty() ||
               (name_end != std::string::npos && stat.compare(name_end, 4, ") Z ") == 0);
    };
    std::string stat;
    for (int tries = 0; tries < 500 && !ended(stat); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended(stat)) << "the shell's sleeping child outlived it: " << stat;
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
    expect_run(run_lexomat({FIXTURES_DIR "/words.txt"}), listing(kWordsFixtureRows), kDone,
               exit_code::success);
}

TEST(Listing, CarriageReturnsSeparateLikeLineBreaks) {
    std::string text = read_file(FIXTURES_DIR "/words.txt");
    ASSERT_FALSE(text.empty());
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expect_run(run_lexomat({Scratch::get().file(crlf)}), listing(kWordsFixtureRows), kDone,
               exit_code::success);
}

struct ListingCase {
    const char *name;
    std::string input;
    std::vector<Row> rows;
    std::string err;
};

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

// The rows of a case are written from the rules by hand; the model must give them too.
TEST_P(ListingTest, ListsTheWords) {
    const ListingCase &c = GetParam();
    const program_model::Outcome expected{listing(c.rows), c.err, exit_code::success};
    const program_model::Outcome model = lexomat_outcome(c.input);
    LEXOMAT_EXPECT_SAME_TEXT(model.out, expected.out) << "the model's listing";
    LEXOMAT_EXPECT_SAME_TEXT(model.err, expected.err) << "the model's message";
    expect_run(run_lexomat({Scratch::get().file(c.input)}), expected);
}

// A run of word bytes longer than a word, and the filler that brings a word's first byte to a
// piece's last bytes.
const std::string kLongRun = letters(program_model::kMaxWord + 11);
std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}
constexpr std::size_t kPiece = program_model::kPiece;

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
        {"LongestWord", kLongestWord + " " + kLongestWord + "\n", {{kLongestWord, 2, 0}}, kDone},
        // A longer run is one word of its first bytes; the rest of it is dropped.
        {"LongerRun", kLongRun + " next\n", {{kLongestWord, 1, 0}, {"next", 1, 0}}, kDone},
        {"LongRunsAreTheWordOfTheirFirstBytes",
         kLongestWord + " " + kLongRun + " " + letters(program_model::kMaxWord + 1) + "\n",
         {{kLongestWord, 3, 0}},
         kDone},
        {"LongerRunEndsTheFile", "one " + kLongRun, {{"one", 1, 0}, {kLongestWord, 1, 0}}, ""},
        // A line is read in pieces of kPiece bytes; a word across a piece's end is two words.
        {"WordAcrossTheEndOfAPiece",
         spaces(kPiece - 4) + "abcdefgh\n",
         {{"abcd", 1, 0}, {"efgh", 1, 0}},
         kDone},
        {"LineOfThreePieces",
         spaces(kPiece - 4) + "abcdefgh" + spaces(kPiece - 8) + "ijklmnop\nqrst\n",
         {{"abcd", 1, 0}, {"efgh", 1, 0}, {"ijkl", 1, 0}, {"mnop", 1, 0}, {"qrst", 1, 0}},
         kDone},
        {"LineOfAPieceAndItsLineBreak",
         spaces(kPiece - 5) + "abcde\nabcde\n",
         {{"abcde", 2, 0}},
         kDone},
    };
}

LEXOMAT_NAMED_CASES(Cases, ListingTest, ::testing::ValuesIn(listing_cases()));

// ---------------------------------------------------------------------------------------------
// Limits of the table: kTableWords distinct words, kTableFrequency occurrences of one word

constexpr std::size_t kTableWords = program_model::kTableWords;
constexpr std::uint64_t kTableFrequency = program_model::kTableFrequency;
// Words of the most bytes that count, each a distinct one of word_number.
const std::string kLongSuffix(program_model::kMaxWord - word_number(0).size(), 'z');

TEST(TableLimit, AFullTableIsListed) {
    {
        SCOPED_TRACE("a full table, one word repeated before the last, separators after it");
        auto [text, rows] = distinct_words(kTableWords - 1);
        text += word_number(0) + " " + word_number(kTableWords - 1) + "\n, ; .\n";
        rows[0].freq = 2;
        rows.push_back({word_number(kTableWords - 1), 1, 0});
        expect_run(run_lexomat({Scratch::get().file(text)}), listing(rows), kDone,
                   exit_code::success);
    }
    {
        SCOPED_TRACE("a full table of the longest words");
        const auto [text, rows] = distinct_words(kTableWords, kLongSuffix);
        expect_run(run_lexomat({Scratch::get().file(text)}), listing(rows), kDone,
                   exit_code::success);
    }
}

TEST(TableLimit, AnyWordAfterAFullTableIsRefused) {
    const std::string text = distinct_words(kTableWords).first;
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"a new word", text + "new\n"},
        {"a word already counted", text + word_number(7) + "\n"},
        {"the last word again", text + word_number(kTableWords - 1)},
        {"a word behind a byte 0x1A", text + "\x1A"
                                             "new\n"},
    };
    for (const auto &[name, input] : cases) {
        SCOPED_TRACE(name);
        expect_run(run_lexomat({Scratch::get().file(input)}), "", message::word_refused,
                   exit_code::word_refused);
    }
}

// "the" n times, four a line, after the word "first", then `last`.
std::string repeats_of_the(std::size_t n, const std::string &last) {
    return "first\n" + repeat("the the the the\n", n / 4) + repeat("the ", n % 4) + "\n" + last;
}

TEST(FrequencyLimit, ListsTheHighestCount) {
    expect_run(run_lexomat({Scratch::get().file(
                   repeats_of_the(static_cast<std::size_t>(kTableFrequency), ""))}),
               listing({{"first", 1, 0}, {"the", kTableFrequency, 0}}), kDone, exit_code::success);
}

TEST(FrequencyLimit, OneMoreOccurrenceIsRefused) {
    expect_run(run_lexomat({Scratch::get().file(
                   repeats_of_the(static_cast<std::size_t>(kTableFrequency) + 1, "last\n"))}),
               "", message::word_refused, exit_code::word_refused);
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
        const std::string line = repeat(" ,.;:!?()<=>@#$%\t", 46) + " \n";
        const std::string text = repeat(line, (20 << 20) / static_cast<int>(line.size()));
        big = Scratch::get().file(text);
    } // the text is released before the runs, so that the child starts as small as with tiny
    const auto large_run = run_lexomat({big});
    expect_run(large_run, kEmptyListing, kDone, exit_code::success);
    const auto small_run = run_lexomat({tiny});
    expect_run(small_run, kTwoWordsListing, kDone, exit_code::success);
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
    const Program *which = &kLexomat;
};

class WriteFailureTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailureTest, ReportsTheLostListing) {
    const WriteCase &c = GetParam();
    if (kWindows && c.stdout_mode == Stdout::DevFull)
        GTEST_SKIP() << "Windows has no device that is always full, like /dev/full";
    Options options;
    options.stdout_mode = c.stdout_mode;
    options.which = c.which;
    expect_run(run_lexomat({Scratch::get().file(c.input)}, options), "", c.err,
               exit_code::io_or_memory);
}

std::vector<WriteCase> write_cases() {
    // About 20 kB of listing: more than the output buffer holds.
    const std::string large = distinct_words(kTableWords, kLongSuffix).first;
    const std::string larger = distinct_words(7 * kTableWords, kLongSuffix).first;
    return {
        {"DevFullSmall", Stdout::DevFull, "the cat\n", kDoneThenWriteFailed},
        {"DevFullNoClosingMessage", Stdout::DevFull, "the cat", message::write_failed},
        {"DevFullLarge", Stdout::DevFull, large, kDoneThenWriteFailed},
        {"ClosedSmall", Stdout::Closed, "the cat\n", kDoneThenWriteFailed},
        {"ClosedNoClosingMessage", Stdout::Closed, "the cat", message::write_failed},
        {"ClosedLarge", Stdout::Closed, large, kDoneThenWriteFailed},
        // lexomat-all writes its rows in blocks of 64 KiB: a listing of about 150 kB fails in
        // the middle of its rows.
        {"AllDevFullSmall", Stdout::DevFull, "the cat", message::write_failed, &kAll},
        {"AllDevFullLarge", Stdout::DevFull, larger, kDoneThenWriteFailed, &kAll},
        {"AllClosedSmall", Stdout::Closed, "the cat\n", kDoneThenWriteFailed, &kAll},
        {"AllClosedLarge", Stdout::Closed, larger, kDoneThenWriteFailed, &kAll},
    };
}

LEXOMAT_NAMED_CASES(Cases, WriteFailureTest, ::testing::ValuesIn(write_cases()));

// Rows of distinct words whose listing, without its two closing line breaks, is `size` bytes.
std::vector<Row> rows_listed_in(std::size_t size) {
    std::vector<Row> rows;
    std::size_t left = size - std::string(program_model::kHeader).size();
    while (left > 0) {
        const int number = static_cast<int>(rows.size()) + 1;
        // A row is its number, the word and 8 bytes: quotes, semicolons, "1", "0", line break.
        const std::size_t fixed = std::to_string(number).size() + 8;
        const std::size_t least_next = std::to_string(number + 1).size() + 8 + 3;
        std::size_t word = std::min(program_model::kMaxWord, left - fixed);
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
        expect_run(run_lexomat({Scratch::get().file(text)}, options), "", kDoneThenWriteFailed,
                   exit_code::io_or_memory);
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
