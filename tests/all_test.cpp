// lexomat-all as a whole program: the same bytes as lexomat wherever lexomat lists, and the
// listing of the suite's model without limits (program_model.h) on texts past lexomat's limits.
// Its endings are in cli_test.cpp's tables, its allocation failures in fault_test.cpp's sweep.
#include "named_cases.h"
#include "program_model.h"
#include "run_lexomat.h"

#include <string>
#include <vector>

namespace {

using namespace lexomat_test;

Run run_all(const std::string &file) {
    Options options;
    options.which = &kAll;
    return run_lexomat({file}, options);
}

void expect_unlimited_model(const Run &run, const std::string &text) {
    const program_model::Outcome want = programs::outcome(kAll, text);
    expect_run(run, want.out, want.err, want.exit_code);
}

// Every fixture, sample and example text of the source tree: where lexomat lists one, lexomat-all
// writes the same bytes; on all of them it writes the model's. (The fuzz targets' replays run
// both programs against the model on the seeds of the whole-program targets.)
TEST(SameAsLexomat, OnEveryFileOfTheSuite) {
    int compared = 0;
    for (const char *folder : {"tests/fixtures", "samples", "examples"}) {
        for (const auto &item :
             fs::directory_iterator(fs::u8path(SOURCE_DIR "/" + std::string(folder)))) {
            if (!item.is_regular_file())
                continue;
            const std::string path = item.path().u8string();
            SCOPED_TRACE(path);
            const lexomat_test::Run all = run_all(path);
            expect_unlimited_model(all, read_file(path));
            const lexomat_test::Run lexomat = run_lexomat({path});
            if (lexomat.exit_code == 0) {
                expect_run(all, lexomat.out, lexomat.err, lexomat.exit_code);
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 10) << "files that lexomat lists";
}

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

class UnlimitedModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(UnlimitedModel, ListsWhatTheModelLists) {
    expect_unlimited_model(run_all(Scratch::get().file(GetParam().text)), GetParam().text);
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

LEXOMAT_NAMED_CASES(Cases, UnlimitedModel, ::testing::ValuesIn(model_cases()));

} // namespace
