// Faults the program meets from outside: every calloc of a run failing in turn, a reader that
// closes the pipe early, and inputs that are no text at all or push the limits hard. Each run is
// compared byte for byte. In the sanitizer build every lexomat run is also checked by the leak
// checker, whose report would show as unexpected bytes on standard error.
#include "program_model.h"
#include "run_lexomat.h"

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace lexomat_test;

// The expected outcomes come from the suite's model of the programs (program_model.h).
using program_model::Outcome;

Outcome model_run(const std::string &file, Program program = Program::Lexomat) {
    return program_model::run(file, program == Program::All ? program_model::unlimited()
                                                            : program_model::lexomat_limits());
}

void expect_outcome(const Run &run, const Outcome &expected) {
    expect_run(run, expected.out, expected.err, expected.exit_code);
}

// `size` bytes drawn from `alphabet` (a byte may appear in it several times to weigh it), by
// the minimal standard generator of Park and Miller, whose products never overflow 64 bits, so
// that an integer sanitizer has nothing to report.
std::string random_bytes(std::uint32_t seed, std::size_t size, const std::string &alphabet) {
    std::uint64_t state = seed % 2147483646u + 1; // 1 to 2^31 - 2
    std::string text(size, '\0');
    for (char &c : text) {
        state = state * 48271u % 2147483647u;
        c = alphabet[static_cast<std::size_t>(state % alphabet.size())];
    }
    return text;
}

std::string every_byte() {
    std::string alphabet;
    for (int c = 0; c < 256; ++c)
        alphabet += static_cast<char>(c);
    return alphabet;
}

// 500 distinct words of 29 characters, one a line: a listing of about 20 kB.
const auto kLongWords = distinct_words(500, std::string(26, 'z'));

// ---------------------------------------------------------------------------------------------
// Allocation-failure sweep: each calloc of a run fails in turn. lexomat's first is its table,
// every later one a word buffer; lexomat-all's are its index and its words' storage as they
// grow, every one of them "No Memory".

struct SweepCase {
    const char *name;
    std::string input;
    Program program = Program::Lexomat;
};

void PrintTo(const SweepCase &c, std::ostream *os) {
    *os << c.name;
}

class AllocationSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweep, EveryFailedCallocEndsWithItsMessage) {
    const SweepCase &c = GetParam();
    const std::string file = Scratch::get().file(c.input);
    const Outcome success = model_run(c.input, c.program);
    ASSERT_EQ(success.exit_code, 0) << "a fixture of this sweep is listed";
    const unsigned long calls = count_callocs(file, success.out, success.err, c.program);
    ASSERT_GE(calls, c.input.empty() ? 0u : 1u);
    for (unsigned long nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("calloc call " + std::to_string(nth) + " of " + std::to_string(calls));
        const DescriptorRun failed =
            run_counting_descriptors({file}, nth, Stdout::Captured, c.program);
        if (nth == 1 && c.program == Program::Lexomat)
            expect_run(failed.run, "", kNoTable, 3);
        else
            expect_run(failed.run, "", kNoMemory, 2);
        EXPECT_EQ(failed.left_open, inherited_descriptors()) << "the input is still open at exit";
        if (::testing::Test::HasFailure())
            return; // one broken ending is enough to see
    }
    SCOPED_TRACE("a call beyond the last");
    expect_outcome(run_lexomat({file}, failing_calloc(calls + 1, "", c.program)), success);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AllocationSweep,
    ::testing::Values(SweepCase{"EmptyFile", ""},
                      SweepCase{"SmallText", read_file(FIXTURES_DIR "/words.txt")},
                      SweepCase{"NoFinalLineFeed", "the cat\nsat on the mat"},
                      // 500 distinct words, 25 a line, the last one the file's last word.
                      SweepCase{"FiveHundredWords",
                                [] {
                                    std::string text;
                                    for (int i = 0; i < 500; ++i)
                                        text += word_number(i) + (i % 25 == 24 ? "\n" : " ");
                                    return text;
                                }()},
                      // lexomat-all: its index grows from 1024 slots to 16384, its words fill
                      // two chunks.
                      SweepCase{"AllEmptyFile", "", Program::All},
                      SweepCase{"AllSmallText", read_file(FIXTURES_DIR "/words.txt"), Program::All},
                      SweepCase{"AllFiveThousandWords", distinct_words(5000).first, Program::All}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A reader that closes the pipe after a few bytes: lexomat ends at once, on POSIX by SIGPIPE or,
// where SIGPIPE is ignored, with the write message; on Windows, which has no SIGPIPE, with the
// write message. It never blocks (a hang is stopped by the test's timeout).

TEST(ClosedPipe, EndsAtOnceWhenTheReaderGoes) {
    const std::string expected = listing(kLongWords.second);
    Options options;
    options.stdout_mode = Stdout::Pipe;
    options.pipe_bytes = 16;
    const auto run = run_lexomat({Scratch::get().file(kLongWords.first)}, options);
    ASSERT_GT(run.pipe_size, 0);
    ASSERT_LT(static_cast<std::size_t>(run.pipe_size), expected.size())
        << "the listing must not fit in the pipe";
    EXPECT_EQ(run.out, expected.substr(0, 16));
#ifdef SIGPIPE
    if (run.signal != 0) {
        EXPECT_EQ(run.signal, SIGPIPE);
        EXPECT_EQ(run.err, kDone);
        return;
    }
#endif
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, kDone + kWriteFailed);
}

// ---------------------------------------------------------------------------------------------
// Bad input that is no fault of the program

struct BinaryCase {
    const char *name;
    std::uint32_t seed;
    std::size_t size;
    std::string alphabet;
    int exit_code; // what the case is meant to reach: a listing (0) or a refused word (4)
};

void PrintTo(const BinaryCase &c, std::ostream *os) {
    *os << c.name;
}

class BinaryInput : public ::testing::TestWithParam<BinaryCase> {};

// Both programs, each against the model with its limits; where lexomat lists, lexomat-all
// writes the same bytes.
TEST_P(BinaryInput, CountsAsTheWordRuleSays) {
    const BinaryCase &c = GetParam();
    const std::string input = random_bytes(c.seed, c.size, c.alphabet);
    const Outcome expected = model_run(input);
    ASSERT_EQ(expected.exit_code, c.exit_code) << "the case does not reach what it is meant to";
    const std::string file = Scratch::get().file(input);
    const lexomat_test::Run lexomat = run_lexomat({file});
    expect_outcome(lexomat, expected);
    Options all;
    all.which = Program::All;
    const lexomat_test::Run companion = run_lexomat({file}, all);
    expect_outcome(companion, model_run(input, Program::All));
    if (lexomat.exit_code == 0)
        expect_run(companion, lexomat.out, lexomat.err, lexomat.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryInput,
    ::testing::Values(
        // Every byte value, zero bytes and line feeds included.
        BinaryCase{"AnyBytesListed", 1, 3000, every_byte(), 0},
        BinaryCase{"AnyBytesPast500Words", 2, 1 << 20, every_byte(), 4},
        // Few distinct words, many repeats, zero bytes cutting most lines short.
        BinaryCase{"FewWordsRepeated", 3, 150000, bytes("ab-\xFF    \n\r\t\0.,"), 0},
        BinaryCase{"OneWordPast32767", 4, 1 << 20, bytes("aI   \n\0"), 4},
        // Long runs of one byte and no line feed: pieces of 749 bytes and words cut to 29.
        BinaryCase{"LongRunsNoLineFeed", 5, 100000,
                   std::string(30, 'x') + bytes(" \0") + std::string(1, '\x01'), 0},
        // Short words of few letters, few enough for lexomat's table.
        BinaryCase{"ShortWordsListed", 6, 40000, bytes("aI\xE0     \n\r,\0"), 0},
        BinaryCase{"ShortWordsCarriageReturns", 7, 40000, bytes("ab  \r\r\r\n"), 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadInputCase {
    const char *name;
    std::string input;
    std::string out;
    std::string err;
};

void PrintTo(const BadInputCase &c, std::ostream *os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, IsListedExactly) {
    const BadInputCase &c = GetParam();
    const std::string file = Scratch::get().file(c.input);
    for (const Program program : {Program::Lexomat, Program::All}) {
        SCOPED_TRACE(program == Program::All ? "lexomat-all" : "lexomat");
        Options options;
        options.which = program;
        expect_run(run_lexomat({file}, options), c.out, c.err, 0);
    }
}

// A run of 100,000 word characters cycling through the small letters: read in pieces of 749
// bytes, each piece is one word of its first 29 characters.
BadInputCase long_run(const char *name, const std::string &end, const std::string &err) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::string run;
    for (int i = 0; i < 100000; ++i)
        run += letters[static_cast<std::size_t>(i) % letters.size()];
    std::vector<Row> rows;
    for (std::size_t start = 0; start < run.size(); start += 749) {
        const std::string word = run.substr(start, 29);
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const Row &row) { return row.word == word; });
        if (found == rows.end())
            rows.push_back({word, 1, 0});
        else
            ++found->freq;
    }
    return {name, run + end, listing(rows), err};
}

// A single line of 10 MB, its line feed included: one word at each end, spaces between.
BadInputCase ten_megabyte_line() {
    const std::size_t size = 10u << 20;
    std::string line = "first" + std::string(size - 10, ' ') + "last\n";
    return {"LineOfTenMegabytes", line, listing({{"first", 1, 0}, {"last", 1, 0}}), kDone};
}

std::vector<BadInputCase> bad_input_cases() {
    auto [words, rows] = distinct_words(500);
    words.pop_back(); // nothing after the 500th word, not even a line feed
    return {
        ten_megabyte_line(),
        long_run("RunOf100000WordCharacters", "\n", kDone),
        long_run("RunOf100000WordCharactersEndsTheFile", "", ""),
        {"LineFeedsOnly", std::string(100000, '\n'), kEmptyListing, kDone},
        {"FiveHundredDistinctWordsOnly", words, listing(rows), ""},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(bad_input_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
