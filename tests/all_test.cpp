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
    options.which = Which::All;
    return run_lexomat({file}, options);
}

void expect_unlimited_model(const Run &run, const std::string &text) {
    const program_model::Outcome want = program_model::run(text, program_model::unlimited());
    expect_run(run, want.out, want.err, want.exit_code);
}

// Every fixture, sample and example text of the source tree, and the fuzz target's seeds taken
// as files: where lexomat lists one, lexomat-all writes the same bytes; on all of them it
// writes the model's.
TEST(SameAsLexomat, OnEveryFileOfTheSuite) {
    int compared = 0;
    for (const char *folder :
         {"tests/fixtures", "samples", "examples", "fuzz/corpus/fuzz_program"}) {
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
    EXPECT_GE(compared, 20) << "files that lexomat lists";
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
    return {
        {"FiveHundredWords", distinct_text(500)},
        {"FiveHundredAndOneWords", distinct_text(501)},
        // The index grows many times; each word is found again after the growth.
        {"FiveThousandWordsTwice", distinct_text(5000) + distinct_text(5000)},
        {"HundredThousandWords", distinct_text(100000)},
        {"WordPast32767", "first\n" + repeat("the the the the\n", 10000) + "first\n"},
        // Runs of 28 to 31 bytes and a long one: the same first 29 bytes are one word.
        {"CutAt29Bytes", kLongestWord.substr(0, 28) + " " + kLongestWord + " " + kLongestWord +
                             "D " + kLongestWord + "DE\n" + repeat(kLongestWord, 20) + "\n"},
        // A line read in pieces of 749 bytes: words across the pieces' ends are cut in two.
        {"LinesOver749Bytes", repeat("abcdefg ", 400) + "\n" + repeat("hi", 1000) + "\n"},
        {"ZeroBytes", bytes("alpha\0beta gamma\ndelta\0\n\0\nepsilon zeta\n")},
        {"CarriageReturnsOnly", repeat("one two three\r", 300)},
        {"CrLf", repeat("one two three\r\n", 300)},
        {"EmptyFile", ""},
        {"NoFinalLineFeed", "the cat\nthe dog"},
        // A last piece of exactly 749 bytes is followed by an empty read: the closing message.
        {"LastPieceOf749Bytes", std::string(745, ' ') + "abcd"},
    };
}

LEXOMAT_NAMED_CASES(Cases, UnlimitedModel, ::testing::ValuesIn(model_cases()));

} // namespace
