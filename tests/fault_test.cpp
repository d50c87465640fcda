// Faults the program meets from outside: every calloc of a run failing in turn, a reader that
// closes the pipe early, and inputs that are no text at all or push the limits hard. Each run is
// compared byte for byte with the model of the program (program_model.h). In the sanitizer build
// every lexomat run is also checked by the leak checker, whose report would show as unexpected
// bytes on standard error.
#include "named_cases.h"
#include "run_lexomat.h"

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace lexomat_test;

// ---------------------------------------------------------------------------------------------
// Inputs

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

// A full table of the longest words, one a line: a listing of about 20 kB.
const auto kLongWords = distinct_words(
    program_model::kTableWords, std::string(program_model::kMaxWord - word_number(0).size(), 'z'));

// ---------------------------------------------------------------------------------------------
// Allocation-failure sweep: each calloc of a run fails in turn. lexomat's first is its table,
// every later one a word buffer; lexomat-all's are its blocks, its index and its words' storage
// as they grow, and on several threads its threads and their tables too, every one of them
// "No Memory".

// lexomat-all on seven threads with blocks of 100 bytes, and on two with blocks of 1000.
const Program kSevenJobs = programs::all_counting("--jobs=7", "100", "parts");
const Program kTwoJobs = programs::all_counting("--jobs=2", "1000", "tables");
// lexomat-all on three threads with its own blocks: a text of one block, whose listing of
// 65,536 rows and more the threads write.
const Program kThreeJobs = programs::all_counting("--jobs=3", "");

struct SweepCase {
    const char *name;
    std::string input;
    const Program *which = &kLexomat;
};

class AllocationSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweep, EveryFailedCallocEndsWithItsMessage) {
    const SweepCase &c = GetParam();
    const std::string file = Scratch::get().file(c.input);
    const program_model::Outcome success = programs::outcome(*c.which, c.input);
    ASSERT_EQ(success.exit_code, exit_code::success) << "a fixture of this sweep is listed";
    const unsigned long calls = count_callocs(file, success.out, success.err, *c.which);
    ASSERT_GE(calls, c.input.empty() ? 0u : 1u);
    for (unsigned long nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("calloc call " + std::to_string(nth) + " of " + std::to_string(calls));
        const DescriptorRun failed =
            run_counting_descriptors({file}, nth, Stdout::Captured, *c.which);
        if (nth == 1)
            expect_run(failed.run, "", c.which->first_calloc_message,
                       c.which->first_calloc_exit_code);
        else
            expect_run(failed.run, "", message::no_memory, exit_code::io_or_memory);
        EXPECT_EQ(failed.left_open, inherited_descriptors()) << "the input is still open at exit";
        if (::testing::Test::HasFailure())
            return; // one broken ending is enough to see
    }
    SCOPED_TRACE("a call beyond the last");
    expect_run(run_lexomat({file}, failing_calloc(calls + 1, "", *c.which)), success);
}

// A full table, 25 words a line, its last word the file's last word.
std::string full_table_text() {
    std::string text;
    for (std::size_t i = 0; i < program_model::kTableWords; ++i)
        text += word_number(i) + (i % 25 == 24 ? "\n" : " ");
    return text;
}

LEXOMAT_NAMED_CASES(
    Fixtures, AllocationSweep,
    ::testing::Values(SweepCase{"EmptyFile", ""},
                      SweepCase{"SmallText", read_file(FIXTURES_DIR "/words.txt")},
                      SweepCase{"NoFinalLineFeed", "the cat\nsat on the mat"},
                      SweepCase{"FiveHundredWords", full_table_text()},
                      // lexomat-all: its index grows from 1024 slots to
                      // 16384, its words fill two chunks.
                      SweepCase{"AllEmptyFile", "", &kAll},
                      SweepCase{"AllSmallText", read_file(FIXTURES_DIR "/words.txt"), &kAll},
                      SweepCase{"AllFiveThousandWords", distinct_words(5000).first, &kAll},
                      // On seven threads by parts, blocks of 100 bytes: the blocks and their
                      // words shared out, the threads themselves, the parts' tables and the
                      // chunks of the listing written from them.
                      SweepCase{"AllSevenJobs", distinct_words(1500).first, &kSevenJobs},
                      SweepCase{"AllThreeJobsManyRows", distinct_words(70000).first, &kThreeJobs},
                      SweepCase{"AllTwoJobsLongLines",
                                repeat("abc def " + std::string(900, 'x') + "\n", 20) +
                                    distinct_words(300).first,
                                &kTwoJobs}));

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
        EXPECT_EQ(run.err, message::done);
        return;
    }
#endif
    EXPECT_EQ(run.exit_code, exit_code::io_or_memory);
    EXPECT_EQ(run.err, std::string(message::done) + message::write_failed);
}

// ---------------------------------------------------------------------------------------------
// Bad input that is no fault of the program

struct BinaryCase {
    const char *name;
    std::uint32_t seed;
    std::size_t size;
    std::string alphabet;
    int exit_code; // what the case is meant to reach: a listing or a refused word
};

class BinaryInput : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryInput, CountsAsTheWordRuleSays) {
    const BinaryCase &c = GetParam();
    const std::string input = random_bytes(c.seed, c.size, c.alphabet);
    const program_model::Outcome expected = lexomat_outcome(input);
    ASSERT_EQ(expected.exit_code, c.exit_code) << "the case does not reach what it is meant to";
    // Both programs, each against the model with its limits; where lexomat lists, lexomat-all
    // writes the same bytes.
    const std::string file = Scratch::get().file(input);
    const lexomat_test::Run lexomat = run_lexomat({file});
    expect_run(lexomat, expected);
    for (const Program &row : programs::kAllModes) {
        SCOPED_TRACE(programs::row_name(row));
        Options all;
        all.which = &row;
        const lexomat_test::Run companion = run_lexomat({file}, all);
        expect_run(companion, programs::outcome(kAll, input));
        if (lexomat.exit_code == exit_code::success)
            expect_run(companion, lexomat.out, lexomat.err, lexomat.exit_code);
    }
}

LEXOMAT_NAMED_CASES(
    Cases, BinaryInput,
    ::testing::Values(
        // Every byte value, zero bytes and line feeds included.
        BinaryCase{"AnyBytesListed", 1, 3000, every_byte(), exit_code::success},
        BinaryCase{"AnyBytesPastAFullTable", 2, 1 << 20, every_byte(), exit_code::word_refused},
        // Few distinct words, many repeats, zero bytes cutting most lines short.
        BinaryCase{"FewWordsRepeated", 3, 150000, bytes("ab-\xFF    \n\r\t\0.,"),
                   exit_code::success},
        BinaryCase{"OneWordPastTheHighestCount", 4, 1 << 20, bytes("aI   \n\0"),
                   exit_code::word_refused},
        // Long runs of one byte and no line feed: whole pieces and words cut.
        BinaryCase{"LongRunsNoLineFeed", 5, 100000,
                   std::string(program_model::kMaxWord + 1, 'x') + bytes(" \0") +
                       std::string(1, '\x01'),
                   exit_code::success},
        // Short words of few letters, few enough for lexomat's table.
        BinaryCase{"ShortWordsListed", 6, 40000, bytes("aI\xE0     \n\r,\0"), exit_code::success},
        BinaryCase{"ShortWordsCarriageReturns", 7, 40000, bytes("ab  \r\r\r\n"),
                   exit_code::success}));

struct BadInputCase {
    const char *name;
    std::string input;
    std::string out;
    std::string err;
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, IsListedExactly) {
    const BadInputCase &c = GetParam();
    const std::string file = Scratch::get().file(c.input);
    std::vector<const Program *> rows = {&kLexomat};
    for (const Program &row : programs::kAllModes)
        rows.push_back(&row);
    for (const Program *which : rows) {
        SCOPED_TRACE(programs::row_name(*which));
        Options options;
        options.which = which;
        expect_run(run_lexomat({file}, options), c.out, c.err, exit_code::success);
    }
}

// A run of 100,000 word bytes cycling through the small letters: read in pieces, each piece is
// one word of its first bytes.
BadInputCase long_run(const char *name, const std::string &end) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::string run;
    for (int i = 0; i < 100000; ++i)
        run += letters[static_cast<std::size_t>(i) % letters.size()];
    const program_model::Outcome expected = lexomat_outcome(run + end);
    return {name, run + end, expected.out, expected.err};
}

// A single line of 10 MB, its line feed included: one word at each end, spaces between.
BadInputCase ten_megabyte_line() {
    const std::size_t size = 10u << 20;
    std::string line = "first" + std::string(size - 10, ' ') + "last\n";
    return {"LineOfTenMegabytes", line, listing({{"first", 1, 0}, {"last", 1, 0}}), message::done};
}

std::vector<BadInputCase> bad_input_cases() {
    auto [words, rows] = distinct_words(program_model::kTableWords);
    words.pop_back(); // nothing after the last word, not even a line feed
    return {
        ten_megabyte_line(),
        long_run("RunOf100000WordCharacters", "\n"),
        long_run("RunOf100000WordCharactersEndsTheFile", ""),
        {"LineFeedsOnly", std::string(100000, '\n'), kEmptyListing, message::done},
        {"FullTableOnly", words, listing(rows), ""},
    };
}

LEXOMAT_NAMED_CASES(Cases, BadInput, ::testing::ValuesIn(bad_input_cases()));

} // namespace
