// lexomat-all as a whole program: the same bytes as lexomat wherever lexomat lists, and the
// listing of the suite's model without limits (program_model.h) on texts past lexomat's limits,
// in every way of counting (counting_modes: one thread, several with small blocks), from a file
// and from a pipe. Its endings are in cli_test.cpp's tables, its allocation failures in
// fault_test.cpp's sweep.
#include "named_cases.h"
#include "program_model.h"
#include "run_lexomat.h"

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace lexomat_test;

void expect_unlimited_model(const Run &run, const std::string &text) {
    const program_model::Outcome want = program_model::run(text, program_model::unlimited());
    expect_run(run, want.out, want.err, want.exit_code);
}

class EveryFile : public ::testing::TestWithParam<CountingMode> {};

// Every fixture, sample and example text of the source tree, and the fuzz target's seeds taken
// as files: where lexomat lists one, lexomat-all writes the same bytes; on all of them it
// writes the model's.
TEST_P(EveryFile, SameAsLexomatAndTheModel) {
    const bool compare = GetParam().args.empty(); // lexomat once, beside the default mode
    int compared = 0;
    for (const char *folder :
         {"tests/fixtures", "samples", "examples", "fuzz/corpus/fuzz_program"}) {
        for (const auto &item :
             fs::directory_iterator(fs::u8path(SOURCE_DIR "/" + std::string(folder)))) {
            if (!item.is_regular_file())
                continue;
            const std::string path = item.path().u8string();
            SCOPED_TRACE(path);
            const lexomat_test::Run all = run_all_in_mode(GetParam(), {path});
            expect_unlimited_model(all, read_file(path));
            const lexomat_test::Run lexomat = compare ? run_lexomat({path}) : lexomat_test::Run{};
            if (compare && lexomat.exit_code == 0) {
                expect_run(all, lexomat.out, lexomat.err, lexomat.exit_code);
                ++compared;
            }
        }
    }
    if (compare) {
        EXPECT_GE(compared, 20) << "files that lexomat lists";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryFile, ::testing::ValuesIn(counting_modes()),
                         case_name<CountingMode>);

// The n distinct words "xa", "xb", ... ("x" and n's digits in base 26 as letters), ten a line.
std::string distinct_text(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        std::string word = "x";
        for (int rest = k;; rest /= 26) {
            word += static_cast<char>('a' + rest % 26);
            if (rest < 26)
                break;
        }
        text += word + (k % 10 == 9 ? "\n" : " ");
    }
    return text;
}

struct ModelCase {
    const char *name;
    std::string text;
};

class UnlimitedModel : public ::testing::TestWithParam<std::tuple<ModelCase, CountingMode>> {};

TEST_P(UnlimitedModel, ListsWhatTheModelLists) {
    const auto &[c, mode] = GetParam();
    expect_unlimited_model(run_all_in_mode(mode, {Scratch::get().file(c.text)}), c.text);
}

std::vector<ModelCase> model_cases() {
    using program_model::kMaxWord;
    using program_model::kPiece;
    using program_model::kTableFrequency;
    using program_model::kTableWords;
    const int full = static_cast<int>(kTableWords);
    return {
        {"FullTable", distinct_text(full)},
        {"FullTableAndOneWord", distinct_text(full + 1)},
        // The index grows many times; each word is found again after the growth.
        {"TenTablesTwice", distinct_text(10 * full) + distinct_text(10 * full)},
        {"HundredThousandWords", distinct_text(100000)},
        {"WordPastTheHighestCount",
         "first\n" + repeat("the the the the\n", kTableFrequency / 4 + 2) + "first\n"},
        // Runs one shorter than, as long as, and longer than the longest word, and a very long
        // one: the same first bytes are one word.
        {"CutAtTheLongestWord", kLongestWord.substr(0, kMaxWord - 1) + " " + kLongestWord + " " +
                                    kLongestWord + "D " + kLongestWord + "DE\n" +
                                    repeat(kLongestWord, 20) + "\n"},
        // A line read in pieces: words across the pieces' ends are cut in two.
        {"LinesOverAPiece",
         repeat("abcdefg ", kPiece / 2) + "\n" + repeat("hi", kPiece + 251) + "\n"},
        {"ZeroBytes", bytes("alpha\0beta gamma\ndelta\0\n\0\nepsilon zeta\n")},
        {"CarriageReturnsOnly", repeat("one two three\r", 300)},
        {"CrLf", repeat("one two three\r\n", 300)},
        {"EmptyFile", ""},
        {"NoFinalLineFeed", "the cat\nthe dog"},
        // A last piece that fills the buffer is followed by an empty read: the closing message.
        {"LastPieceFillsTheBuffer", std::string(kPiece - 4, ' ') + "abcd"},
    };
}

std::string
model_case_name(const ::testing::TestParamInfo<std::tuple<ModelCase, CountingMode>> &info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlimitedModel,
                         ::testing::Combine(::testing::ValuesIn(model_cases()),
                                            ::testing::ValuesIn(counting_modes())),
                         model_case_name);

#ifndef _WIN32
// A FIFO is read as a file is: one reader hands blocks on whatever the stream. The text is
// written by a thread of the test, which waits for the reader to open the FIFO for at most a
// minute.
TEST(Pipe, AFifoIsListedAsTheFileIs) {
    const std::string text = repeat("one two\r\nthree " + std::string(800, 'x') + "\n", 300) +
                             bytes("four\0five\n") + distinct_text(3000);
    const std::string fifo = Scratch::get().fresh_path();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const CountingMode &mode : counting_modes()) {
        SCOPED_TRACE(mode.name);
        std::thread writer([&] {
            int fd = -1;
            for (int tries = 0; fd < 0 && tries < 6000; ++tries) {
                fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0 && errno == ENXIO) // no reader yet
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                else if (fd < 0)
                    break;
            }
            if (fd < 0)
                return;
            fcntl(fd, F_SETFL, 0);
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = write(fd, text.data() + at, text.size() - at);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            close(fd);
        });
        const lexomat_test::Run run = run_all_in_mode(mode, {fifo});
        writer.join();
        expect_unlimited_model(run, text);
    }
}
#endif

} // namespace
