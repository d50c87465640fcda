// lexomat-all as a whole program: the same bytes as lexomat wherever lexomat lists, and the
// listing of the suite's model without limits (program_model.h) on texts past lexomat's limits,
// in every way of counting (programs::kAllModes: one thread, several with small blocks), from a
// file and from a pipe. Its endings without options are in cli_test.cpp's tables, its
// allocation failures in fault_test.cpp's sweep; its options are in the table of option cases
// below.
#include "named_cases.h"
#include "program_model.h"
#include "run_in_process.h"
#include "run_lexomat.h"
#include "same_text.h"

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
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

// lexomat-all, counting as the row says (programs::kAllModes), on the arguments.
Run run_all(const std::vector<std::string> &args, const Program &row = kAll) {
    Options options;
    options.which = &row;
    return run_lexomat(args, options);
}

// A case of a table run in each of lexomat-all's ways of counting, named "CASE_ROW".
template <typename Case> using InEveryMode = std::tuple<Case, const Program *>;
template <typename Case> auto in_every_mode(const std::vector<Case> &cases) {
    std::vector<const Program *> rows;
    for (const Program &row : programs::kAllModes)
        rows.push_back(&row);
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(rows));
}
template <typename Case>
std::string mode_case_name(const ::testing::TestParamInfo<InEveryMode<Case>> &info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           programs::row_name(*std::get<1>(info.param));
}

void expect_unlimited_model(const Run &run, const std::string &text) {
    const program_model::Outcome want = programs::outcome(kAll, text);
    expect_run(run, want.out, want.err, want.exit_code);
}

// Every fixture, sample and example text of the source tree: where lexomat lists one, lexomat-all
// writes the same bytes; on all of them it writes the model's, in every way of counting. (The
// fuzz targets' replays run both programs against the model on the seeds of the whole-program
// targets.)
class EveryFile : public ::testing::TestWithParam<const Program *> {};

TEST_P(EveryFile, SameAsLexomatAndTheModel) {
    const Program &row = *GetParam();
    const bool compare = &row == &programs::kAllModes[0]; // lexomat once, beside the default
    int compared = 0;
    for (const char *folder : {"tests/fixtures", "samples", "examples"}) {
        for (const auto &item :
             fs::directory_iterator(fs::u8path(SOURCE_DIR "/" + std::string(folder)))) {
            if (!item.is_regular_file())
                continue;
            const std::string path = item.path().u8string();
            SCOPED_TRACE(path);
            const lexomat_test::Run all = run_all({path}, row);
            expect_unlimited_model(all, read_file(path));
            const lexomat_test::Run lexomat = compare ? run_lexomat({path}) : lexomat_test::Run{};
            if (compare && lexomat.exit_code == 0) {
                expect_run(all, lexomat.out, lexomat.err, lexomat.exit_code);
                ++compared;
            }
        }
    }
    if (compare) {
        EXPECT_GE(compared, 10) << "files that lexomat lists";
    }
}

const Program *const kAllModeRows[] = {&programs::kAllModes[0], &programs::kAllModes[1],
                                       &programs::kAllModes[2], &programs::kAllModes[3],
                                       &programs::kAllModes[4], &programs::kAllModes[5]};
static_assert(std::size(kAllModeRows) == std::size(programs::kAllModes), "every way of counting");

INSTANTIATE_TEST_SUITE_P(Modes, EveryFile, ::testing::ValuesIn(kAllModeRows),
                         [](const ::testing::TestParamInfo<const Program *> &info) {
                             return programs::row_name(*info.param);
                         });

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

inline void PrintTo(const ModelCase &c, std::ostream *os) {
    *os << c.name;
}

class UnlimitedModel : public ::testing::TestWithParam<InEveryMode<ModelCase>> {};

TEST_P(UnlimitedModel, ListsWhatTheModelLists) {
    const auto &[c, row] = GetParam();
    expect_unlimited_model(run_all({Scratch::get().file(c.text)}, *row), c.text);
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

INSTANTIATE_TEST_SUITE_P(Cases, UnlimitedModel, in_every_mode(model_cases()),
                         mode_case_name<ModelCase>);

// A count past the 24 bits an entry holds, on threads that count by parts, whose words go into
// the run's table entry by entry, and into tables of their own: the count's high bits go with it.
TEST(UnlimitedModel, ACountPastTwentyFourBitsOnThreads) {
    const std::string text = "first\n" + repeat("a\n", (std::size_t{1} << 24) + 3) + "first\n";
    const std::string file = Scratch::get().file(text);
    for (const char *sharing : {"parts", "tables"}) {
        SCOPED_TRACE(sharing);
        const Program row = programs::all_counting("--jobs=2", "", sharing);
        expect_unlimited_model(run_all({file}, row), text);
    }
}

// By parts, a listing in order of first appearance is written from the parts' tables in chunks,
// each within the new words of one block, and a block of more new words than a chunk's rows
// holds several: blocks of 200,000 bytes hold some 30,000 new words. The first case's listing
// is written on threads, the second's, under 65,536 rows, on the reader's.
TEST(UnlimitedModel, BlocksOfMoreWordsThanAChunkOnThreads) {
    const std::string many = distinct_text(100000) + distinct_text(20000) + "xzz a b\n";
    const std::string fewer = distinct_text(40000) + distinct_text(50);
    for (const auto &[text, jobs] : {std::pair{&many, "--jobs=3"}, std::pair{&fewer, "--jobs=2"}}) {
        SCOPED_TRACE(jobs);
        const Program row = programs::all_counting(jobs, "200000", "parts");
        expect_unlimited_model(run_all({Scratch::get().file(*text)}, row), *text);
    }
}

// By parts after a first file of one block, which went into the run's table: with words, the
// parts' words join them there; empty or without a word, the listing is written from the parts.
TEST(UnlimitedModel, AFileOfOneBlockBeforeOneCountedByParts) {
    const std::string big = distinct_text(100000) + "xb\n";
    const std::string file = Scratch::get().file(big);
    const Program row = programs::all_counting("--jobs=3", "200000", "parts");
    for (const std::string first : {"a b xb\n", "", "!!!\n"}) {
        SCOPED_TRACE(first);
        expect_unlimited_model(run_all({Scratch::get().file(first), file}, row), first + big);
    }
}

#ifndef _WIN32
// A FIFO is read as a file is: one reader hands blocks on whatever the stream. The text is
// written by a thread of the test, which waits for the reader to open the FIFO for at most a
// minute.
TEST(Pipe, AFifoIsListedAsTheFileIs) {
    const std::string text = repeat("one two\r\nthree " + std::string(800, 'x') + "\n", 300) +
                             bytes("four\0five\n") + distinct_text(3000);
    const std::string fifo = Scratch::get().fresh_path();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Program &row : programs::kAllModes) {
        SCOPED_TRACE(programs::row_name(row));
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
        const lexomat_test::Run run = run_all({fifo}, row);
        writer.join();
        expect_unlimited_model(run, text);
    }
}
#endif

// ---------------------------------------------------------------------------------------------
// The options: each case run as a child and, twice, in this process through lexomat-all's run
// (every block from calloc released, every descriptor closed, nothing on this process's own
// streams). Where a case's options are given as a Dictionary, the model must say what the case
// says too.

using program_model::Dictionary;

// Stand in a command line for the files that hold the case's texts, in order.
const std::string kFiles[] = {"<1>", "<2>", "<3>"};

struct OptionCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> texts;
    program_model::Outcome want;
    bool modelled = false; // the options are `options`, which the model is checked against
    Dictionary options = {};
};

inline void PrintTo(const OptionCase &c, std::ostream *os) {
    *os << c.name;
}

class Option : public ::testing::TestWithParam<InEveryMode<OptionCase>> {
  protected:
    const OptionCase &the_case() const { return std::get<0>(GetParam()); }
    const Program &row() const { return *std::get<1>(GetParam()); }
    std::vector<std::string> arguments() const {
        const OptionCase &c = the_case();
        std::vector<std::string> args = c.args;
        for (std::size_t k = 0; k < c.texts.size(); ++k)
            std::replace(args.begin(), args.end(), kFiles[k], Scratch::get().file(c.texts[k]));
        return args;
    }
};

TEST_P(Option, AsAChild) {
    const OptionCase &c = the_case();
    if (c.modelled && &row() == &programs::kAllModes[0]) {
        const program_model::Outcome model = program_model::run_all(c.texts, c.options);
        LEXOMAT_EXPECT_SAME_TEXT(model.out, c.want.out) << "the model's listing";
        LEXOMAT_EXPECT_SAME_TEXT(model.err, c.want.err) << "the model's message";
    }
    expect_run(run_all(arguments(), row()), c.want);
}

TEST_P(Option, InProcessTwice) {
    const OptionCase &c = the_case();
    const std::vector<std::string> args = arguments();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round) + " in this process");
        const InProcessRun r = run_in_process(row(), args, 0, false, Scratch::get().dir());
        LEXOMAT_EXPECT_SAME_TEXT(r.out, c.want.out) << "the listing";
        LEXOMAT_EXPECT_SAME_TEXT(r.err, c.want.err) << "the message";
        EXPECT_EQ(r.exit_code, c.want.exit_code);
        EXPECT_EQ(r.live_blocks, 0) << "blocks from calloc not released";
        EXPECT_EQ(r.descriptors_left, 0) << "descriptors left open";
        EXPECT_EQ(r.own_out, "") << "on this process's standard output";
        EXPECT_EQ(r.own_err, "") << "on this process's standard error";
    }
}

// A case whose options are d and whose outcome is written out: the arguments say d, then name
// the files.
OptionCase listed(const char *name, const Dictionary &d, const std::vector<std::string> &texts,
                  const std::vector<Row> &rows, const std::string &err) {
    std::vector<std::string> args = program_model::arguments_of(d);
    for (std::size_t k = 0; k < texts.size(); ++k)
        args.push_back(kFiles[k]);
    return {name, args, texts, {listing(rows), err, exit_code::success}, true, d};
}

// A case whose outcome is the model's.
OptionCase modelled(const char *name, const Dictionary &d, const std::string &text) {
    OptionCase c = listed(name, d, {text}, {}, "");
    c.want = program_model::run_all({text}, d);
    return c;
}

OptionCase usage_error(const char *name, const std::vector<std::string> &args,
                       const std::string &reason) {
    return {name, args, {"the cat\n"}, {"", message::all_usage(reason), exit_code::usage}};
}

const std::string kDoneMessage = message::done;

std::string jobs_invalid(const std::string &value) {
    return "invalid value '" + value + "' for '--jobs'; valid: 1 to 256";
}

std::vector<OptionCase> option_cases() {
    using program_model::kMaxWord;
    using program_model::kPiece;
    const Dictionary en{"en", "", "", false}, en_lower{"en", "", "lower", false};
    const Dictionary ru1251{"ru", "1251", "", false}, all866_lower{"all", "866", "lower", false};
    const Dictionary ru_m2_upper{"ru", "-2", "upper", false};
    const Dictionary utf8_lower{"all", "utf-8", "lower", false}, utf8{"all", "utf-8", "", false};
    const Dictionary by_frequency{"", "", "", true}, none{};
    const Dictionary fold_upper{"", "", "upper", false}, fold_utf8{"", "utf-8", "lower", false};
    const std::string none_path = Scratch::get().fresh_path(), folder = Scratch::get().dir();
    const char *directory_error = kWindows ? message::open_failed : message::read_failed;
    const std::string done = kDoneMessage;
    // Cyrillic words: "Слово" and "слово" in code page 866 and 1251, and "Ёж".
    const std::string slovo_1251 = "\xD1\xEB\xEE\xE2\xEE", lslovo_1251 = "\xF1\xEB\xEE\xE2\xEE";
    const std::string slovo_866 = "\x91\xAB\xAE\xA2\xAE", lslovo_866 = "\xE1\xAB\xAE\xA2\xAE";
    const std::string upper_slovo_866 = "\x91\x8B\x8E\x82\x8E";
    const std::string cyrillic_30 = repeat("\xD0\x96", 30); // ЖЖЖ... in UTF-8
    const std::string full = std::string(65535, 'a');       // a block of 64 KiB but one byte
    std::vector<OptionCase> cases = {
        // --letters: runs of letters only; the hyphen, digits, brackets, the apostrophe, a zero
        // byte separate; no piece cuts a word.
        listed("LettersEnglish", en, {bytes("well-known snake_case e-mail x2y don't [z]\0zero\n")},
               {{"well", 1, 0},
                {"known", 1, 0},
                {"snake", 1, 0},
                {"case", 1, 0},
                {"e", 1, 512},
                {"mail", 1, 0},
                {"x", 1, 512},
                {"y", 1, 512},
                {"don", 1, 0},
                {"t", 1, 512},
                {"z", 1, 512},
                {"zero", 1, 0}},
               done),
        listed("LettersReadAsAStream", en, {std::string(kPiece - 4, ' ') + "abcdefgh\n"},
               {{"abcdefgh", 1, 0}}, done),
        listed("LettersKeepTheFirstLetters", en_lower,
               {kLongestWord + "XYZ " + kLongestWord + "\n"},
               {{program_model::folded_bytes(kLongestWord, en_lower), 2, 0}}, done),
        // Code page 1251: the Cyrillic letters, not the Latin ones; Yo is a letter.
        listed("RussianIn1251", ru1251,
               {slovo_1251 + " " + lslovo_1251 + " word \xA8\xE6 \xAB" + slovo_1251 + "\xBB\n"},
               {{slovo_1251, 2, 0}, {lslovo_1251, 1, 0}, {"\xA8\xE6", 1, 0}}, done),
        listed("BothIn866Folded", all866_lower,
               {slovo_866 + " " + upper_slovo_866 + " The the THE\n"},
               {{lslovo_866, 2, 0}, {"the", 3, 0}}, done),
        // Table -2: small letters below their capitals, 0xDF of neither case, 0xFF no letter.
        listed("RussianInTableMinus2Upper", ru_m2_upper, {"\xC0\xC1 \xE0\xE1 \xDF\xC2\xFF\xC0\n"},
               {{"\xE0\xE1", 2, 0}, {"\xDF\xE2", 1, 0}, {"\xE0", 1, 512}}, done),
        // UTF-8: quotes and dashes separate, Yo folds, a one-letter word is short, and the
        // folded "I" is no longer the word "I".
        listed("Utf8Folded", utf8_lower, {u8"«Слово» — слово, Ёлка ёлка и I\n"},
               {{u8"слово", 2, 0}, {u8"ёлка", 2, 0}, {u8"и", 1, 512}, {"i", 1, 512}}, done),
        // Bytes of no well-formed sequence separate: a byte order mark, an overlong "A", a
        // surrogate, a lead byte without its continuation, at the end of the file too.
        listed("Utf8IllFormedBytesSeparate", utf8,
               {"\xEF\xBB\xBFword ab\xC1\x81"
                "cd \xD0x \xED\xA0\x80y \xD0\x90\xD0"},
               {{"word", 1, 0},
                {"ab", 1, 0},
                {"cd", 1, 0},
                {"x", 1, 512},
                {"y", 1, 512},
                {u8"А", 1, 512}},
               ""),
        listed("Utf8WordOfTheFirstLetters", utf8, {cyrillic_30 + " " + cyrillic_30 + "\n"},
               {{repeat("\xD0\x96", kMaxWord), 2, 0}}, done),
        // --fold without --letters: lexomat's words in one case; the Cyrillic letters only with
        // --table.
        listed("FoldLatinOnly", fold_upper, {"The the \xE0\xC0 well-known\n"},
               {{"THE", 2, 0}, {"\xE0\xC0", 1, 0}, {"WELL-KNOWN", 1, 0}}, done),
        listed("FoldUtf8Bytes", fold_utf8, {u8"Слово-СЛОВО слово-слово\n"},
               {{u8"слово-слово", 2, 0}}, done),
        // --table alone changes nothing.
        listed("TableAloneChangesNothing", {"", "1251", "", false},
               {"The cat " + slovo_1251 + "-x\n"},
               {{"The", 1, 0}, {"cat", 1, 0}, {slovo_1251 + "-x", 1, 0}}, done),
        // --sort=freq: ties in order of first appearance.
        listed("MostFrequentFirst", by_frequency, {"b a c a c c x y y x\n"},
               {{"c", 3, 512}, {"a", 2, 512}, {"x", 2, 512}, {"y", 2, 512}, {"b", 1, 512}}, done),
        // Several files: one listing, no word across two files; the closing message follows
        // the last one.
        listed("SeveralFiles", none, {"the cat\n", "cat dog", "\n"},
               {{"the", 1, 0}, {"cat", 2, 0}, {"dog", 1, 0}}, done),
        // Blocks filled to their last byte by a piece and a short one (Blocks7): a word of the
        // first piece is read past the block's end, where the block keeps its slack.
        modelled("PiecesFillTheirBlocks", none, "abc\nde\nabc\nde\n"),
        // A file of one block, then one of several that repeats its words: the blocks of the
        // second find the words of the first (Blocks100).
        listed("OneBlockThenSeveral", none,
               {"one two\n", "three two\n" + repeat("one\n", 40) + "four\n"},
               {{"one", 41, 0}, {"two", 2, 0}, {"three", 1, 0}, {"four", 1, 0}}, done),
        listed("NoWordAcrossFiles", en, {"ab", "cd"}, {{"ab", 1, 0}, {"cd", 1, 0}}, ""),
        listed("LastFileDecidesTheMessage", none, {"\n", "x"}, {{"x", 1, 512}}, ""),
        // Runs of letters longer than the blocks the file is read in, and lead bytes at a
        // block's end.
        modelled("RunOverBlocks", en, std::string(200000, 'q') + " end\n"),
        modelled("Utf8RunOverBlocks", utf8, repeat(u8"ж", 100000) + u8" конец\n"),
        modelled("LeadByteEndsAFullBlock", utf8, full + u8"Жa b\n"),
        modelled("LeadByteThenNoLetter", utf8, full + "\xD0x b\n"),
        modelled("LetterAcrossABlockEnd", utf8, std::string(65535, ' ') + u8"Ж\n"),
        modelled("ContinuationEndsAFullBlock", utf8, std::string(65534, ' ') + u8"Жb\n"),
        // The command line.
        {"ValueAsNextArgument",
         {"--sort", "freq", "--letters", "en", kFiles[0]},
         {"b a a\n"},
         {listing({{"a", 2, 512}, {"b", 1, 512}}), done, exit_code::success}},
        {"LaterOptionWinsAndOptionsFollowFiles",
         {"--fold=upper", kFiles[0], "--fold=lower"},
         {"A a\n"},
         {listing({{"a", 2, 512}}), done, exit_code::success}},
        {"LoneDashIsAFileName", {"-"}, {}, {"", message::open_failed, exit_code::io_or_memory}},
        {"DoubleDashEndsTheOptions",
         {"--", "--letters=en"},
         {},
         {"", message::open_failed, exit_code::io_or_memory}},
        {"OpenFailedSecondOfThree",
         {kFiles[0], none_path, kFiles[1]},
         {"the cat\n", "dog\n"},
         {"", message::open_failed, exit_code::io_or_memory}},
        {"ReadFailedSecondOfThree",
         {"--letters=en", kFiles[0], folder, kFiles[1]},
         {"the cat\n", "dog\n"},
         {"", directory_error, exit_code::io_or_memory}},
        {"Version", {"--version"}, {}, {"lexomat-all " LEXOMAT_EXPECTED_VERSION "\n", "", 0}},
        usage_error("NoFile", {}, "no file named"),
        usage_error("OptionsButNoFile", {"--letters=en"}, "no file named"),
        usage_error("RussianNeedsATable", {"--letters=ru", kFiles[0]},
                    "'--letters=ru' needs '--table'"),
        usage_error("BothNeedATable", {"--letters=all", kFiles[0]},
                    "'--letters=all' needs '--table'"),
        usage_error("UnknownLanguage", {"--letters=de", kFiles[0]},
                    "invalid value 'de' for '--letters'; valid: en, ru or all"),
        usage_error("UnknownTable", {"--table=koi8-r", kFiles[0]},
                    "invalid value 'koi8-r' for '--table'; valid: 866, 1251, -2 or utf-8"),
        usage_error("UnknownFold", {"--fold=title", kFiles[0]},
                    "invalid value 'title' for '--fold'; valid: lower or upper"),
        usage_error("UnknownSort", {"--sort=last", kFiles[0]},
                    "invalid value 'last' for '--sort'; valid: first or freq"),
        usage_error("UnknownOption", {"--width=2", kFiles[0]}, "unknown option '--width'"),
        usage_error("JobsWithoutFile", {"--jobs=2"}, "no file named"),
        usage_error("ShortOption", {"-h", kFiles[0]}, "unknown option '-h'"),
        usage_error("ValueMissing", {kFiles[0], "--sort"}, "option '--sort' needs a value"),
        usage_error("FlagWithAValue", {"--help=all"}, "option '--help' takes no value"),
        // --jobs: taken from 1 to 256, in either form, the last one counting; the listing is
        // the same whatever the threads. The last is 1, so that no row's run starts more
        // threads than its row says.
        {"JobsTakenAndNoOtherEffect",
         {"--jobs=007", "--letters=en", "--jobs", "256", kFiles[0], "--jobs=1"},
         {"b a a\n"},
         {listing({{"b", 1, 512}, {"a", 2, 512}}), done, exit_code::success}},
        usage_error("JobsValueMissing", {kFiles[0], "--jobs"}, "option '--jobs' needs a value"),
    };
    const std::pair<const char *, std::string> bad_jobs[] = {
        {"JobsZero", "0"},
        {"JobsOverTheMost", "257"},
        {"JobsEmpty", ""},
        {"JobsPlus", "+4"},
        {"JobsMinus", "-4"},
        {"JobsNotANumber", "four"},
        {"JobsTrailingByte", "4x"},
        {"JobsSpace", " 4"},
        {"JobsHuge", "99999999999999999999"},
    };
    for (const auto &[name, value] : bad_jobs)
        cases.push_back(usage_error(name, {"--jobs=" + value, kFiles[0]}, jobs_invalid(value)));
    cases.push_back(usage_error("JobsNextArgumentNotANumber", {"--jobs", "two", kFiles[0]},
                                jobs_invalid("two")));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Option, in_every_mode(option_cases()), mode_case_name<OptionCase>);

// --help: the usage line and every option, on standard output.
TEST(Help, ListsEveryOption) {
    Options options;
    options.which = &kAll;
    const lexomat_test::Run run = run_lexomat({"--help", "no-such-file"}, options);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: lexomat-all[.exe] [OPTION]... FILE...\n", 0), 0u);
    for (const char *option : {"--letters=LANG", "--table=TABLE", "--fold=CASE", "--sort=ORDER",
                               "--jobs=N", "--help", "--version", "--"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// Each calloc of a run with options failing in turn: "No Memory", nothing listed, every block
// released; the run after the last call succeeds.
TEST(OptionAllocationFailure, EveryFailedCallocEndsWithNoMemory) {
    const std::string file =
        Scratch::get().file(distinct_text(20000) + u8"Слово слово\n" + distinct_text(300));
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{"--sort=freq", "--letters=all", "--table=utf-8", "--fold=upper"},
          std::vector<std::string>{"--fold=lower"}}) {
        std::vector<std::string> args = options;
        args.push_back(file);
        args.push_back(file);
        int failed = 0;
        for (unsigned long nth = 1;; ++nth) {
            const InProcessRun r = run_in_process(kAll, args, nth, false, Scratch::get().dir());
            EXPECT_EQ(r.live_blocks, 0) << "calloc call " << nth;
            if (r.exit_code == exit_code::success)
                break;
            ++failed;
            EXPECT_EQ(r.out, "") << "calloc call " << nth;
            EXPECT_EQ(r.err, message::no_memory) << "calloc call " << nth;
            EXPECT_EQ(r.exit_code, exit_code::io_or_memory);
            ASSERT_LT(nth, 100u) << "the run did not succeed";
        }
        EXPECT_GE(failed, 3) << "the index, the words' storage, the order";
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Real text: the same prose of about 3 KB, Russian and English, in each of the four tables
// (tests/fixtures/make-prose.py), as a dictionary of its letters in small letters, most frequent
// first. Each listing is the model's; the four agree row by row but for the words' bytes; and
// the byte rule would glue the guillemets of code page 1251 to its words.

// A listing's rows without their words: "NUMBER;FREQ;STATUS" a line.
std::string without_words(const std::string &listing_text) {
    std::string rows;
    for (std::size_t at = 0; at < listing_text.size();) {
        std::size_t end = listing_text.find('\n', at);
        end = end == std::string::npos ? listing_text.size() : end;
        const std::string line = listing_text.substr(at, end - at);
        const std::size_t open = line.find(";\""), close = line.rfind("\";");
        rows += (open != std::string::npos && close != std::string::npos && close > open
                     ? line.substr(0, open) + line.substr(close + 1)
                     : line) +
                "\n";
        at = end + 1;
    }
    return rows;
}

TEST(RealText, TheFourTablesGiveOneDictionary) {
    const struct {
        const char *table, *file, *and_word; // the word "и" in the table
    } tables[] = {{"utf-8", "prose-utf8.txt", "\xD0\xB8"},
                  {"1251", "prose-1251.txt", "\xE8"},
                  {"866", "prose-866.txt", "\xA8"},
                  {"-2", "prose-m2.txt", "\xC8"}};
    std::string first_rows;
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        const std::string path = FIXTURES_DIR "/" + std::string(t.file);
        const Dictionary d{"all", t.table, "lower", true};
        std::vector<std::string> args = program_model::arguments_of(d);
        args.push_back(path);
        Options options;
        options.which = &kAll;
        const lexomat_test::Run run = run_lexomat(args, options);
        expect_run(run, program_model::run_all({read_file(path)}, d));
        const std::string rows = without_words(run.out);
        EXPECT_EQ(rows.find("\n1;31;0\n2;14;512\n"), rows.find('\n')) << "the, then and";
        EXPECT_NE(run.out.find("\n2;\"" + std::string(t.and_word) + "\";14;512\n"),
                  std::string::npos);
        EXPECT_NE(run.out.find("\n296;"), std::string::npos) << "296 distinct words";
        EXPECT_EQ(run.out.find("\n297;"), std::string::npos) << "296 distinct words";
        if (first_rows.empty())
            first_rows = rows;
        LEXOMAT_EXPECT_SAME_TEXT(rows, first_rows) << "the rows of UTF-8, but for the words";
    }
    // Without options the guillemet of code page 1251 (0xAB) starts a word of its own.
    const lexomat_test::Run bytes_rule = run_lexomat({FIXTURES_DIR "/prose-1251.txt"});
    EXPECT_NE(bytes_rule.out.find(";\"\xAB\xD1\xEB\xEE\xE2\xEE\";"), std::string::npos);
}
