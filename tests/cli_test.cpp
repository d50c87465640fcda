// Whole-program tests: run the built lexomat as a child process and compare its standard
// output, standard error and exit code byte for byte.
//
// Set LEXOMAT_WRAPPER to run every lexomat under another program, its words separated by
// spaces and put before the lexomat command line, for instance:
//
//   LEXOMAT_WRAPPER="valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all
//                    -q --soname-synonyms=somalloc=nouserintercepts" ./cli_tests
//
// The last option keeps valgrind from replacing the calloc of the failalloc library, which the
// allocation-failure tests load with LD_PRELOAD. A report from the wrapper shows as unexpected
// bytes on standard error or as a wrong exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Running lexomat

enum class Stdout { Captured, DevFull, Closed };

struct Options {
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing) the parent's
    Stdout stdout_mode = Stdout::Captured;
};

struct Run {
    std::string out;
    std::string err;
    int exit_code = -1; // -1 when the child did not exit normally
    int signal = 0;     // the signal that ended the child, else 0
};

// A scratch directory for generated inputs and captured outputs, removed at exit.
class Scratch {
  public:
    static Scratch &get() {
        static Scratch scratch;
        return scratch;
    }
    const fs::path &dir() const { return dir_; }

    // A new file holding the given bytes.
    std::string file(const std::string &bytes) {
        const fs::path path = dir_ / ("input" + std::to_string(++files_) + ".txt");
        std::ofstream stream(path, std::ios::binary);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stream.close();
        if (!stream)
            ADD_FAILURE() << "cannot write " << path;
        return path.string();
    }

    // A path that no file has been made at.
    std::string fresh_path() { return (dir_ / ("none" + std::to_string(++files_))).string(); }

    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

  private:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "lexomat-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    int files_ = 0;
};

std::string read_file(const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::vector<std::string> wrapper_words() {
    std::vector<std::string> words;
    if (const char *wrapper = std::getenv("LEXOMAT_WRAPPER")) {
        std::istringstream stream(wrapper);
        for (std::string word; stream >> word;)
            words.push_back(word);
    }
    return words;
}

// Runs lexomat with the given arguments; standard input is /dev/null.
Run run_lexomat(const std::vector<std::string> &args, const Options &options = {}) {
    std::vector<std::string> command = wrapper_words();
    command.push_back(LEXOMAT_BIN);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_strings;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string entry_text = *entry;
        bool replaced = false;
        for (const auto &[name, value] : options.env)
            replaced = replaced || entry_text.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env_strings.push_back(entry_text);
    }
    for (const auto &[name, value] : options.env)
        env_strings.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : env_strings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Scratch &scratch = Scratch::get();
    const std::string out_path = (scratch.dir() / "stdout").string();
    const std::string err_path = (scratch.dir() / "stderr").string();
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int full_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    Run run;
    if (out_fd < 0 || err_fd < 0 || in_fd < 0 || full_fd < 0) {
        ADD_FAILURE() << "cannot open the child's files: " << std::strerror(errno);
        return run;
    }

    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls from here on.
        dup2(in_fd, STDIN_FILENO);
        dup2(options.stdout_mode == Stdout::DevFull ? full_fd : out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (options.stdout_mode == Stdout::Closed)
            close(STDOUT_FILENO);
        environ = envp.data();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out_fd);
    close(err_fd);
    close(in_fd);
    close(full_fd);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

void expect_run(const Run &run, const std::string &out, const std::string &err, int exit_code) {
    EXPECT_EQ(run.signal, 0) << "lexomat was killed by a signal";
    EXPECT_EQ(run.out, out) << "standard output";
    EXPECT_EQ(run.err, err) << "standard error";
    EXPECT_EQ(run.exit_code, exit_code) << "exit code";
}

// ---------------------------------------------------------------------------------------------
// Expected bytes

const std::string kUsage = "\nUsage: lexomat[.exe] filename.ext\n";
const std::string kOpenFailed = "\nError 002: Bad Data or File not Found.";
const std::string kNoTable = "\nError 003: permanent Error\nPlease contact with author\n";
const std::string kReadFailed = "\nError 002: Can't read the String";
const std::string kNoMemory = "\nError 002: No Memory.";
const std::string kWordRefused = "\nError 004: permanent Error\nPlease contact with author\n";
const std::string kDone = "\nProgram terminated succesfully!\n";
const std::string kWriteFailed = "\nError 002: Can't write the Listing";

const std::string kHeader = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";

struct Row {
    std::string word;
    int freq;
    int status;
};

// The listing of words numbered 1, 2, ... in the given order, and the two closing line breaks.
std::string listing(const std::vector<Row> &rows) {
    std::string text = kHeader;
    int number = 0;
    for (const Row &row : rows) {
        text += std::to_string(++number) + ";\"" + row.word + "\";" + std::to_string(row.freq) +
                ";" + std::to_string(row.status) + "\n";
    }
    return text + "\n\n";
}

const std::string kEmptyListing = listing({});

// String literals that may hold zero bytes.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string repeat(const std::string &text, int times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The n-th of up to 17576 distinct words of three small letters: "aaa", "aab", ...
std::string word_number(int n) {
    const char word[] = {static_cast<char>('a' + n / 676), static_cast<char>('a' + n / 26 % 26),
                         static_cast<char>('a' + n % 26), '\0'};
    return word;
}

// n distinct words, each followed by suffix and a line break, and the rows they list as.
std::pair<std::string, std::vector<Row>> distinct_words(int n, const std::string &suffix = "") {
    std::string text;
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        text += word_number(i) + suffix + "\n";
        rows.push_back({word_number(i) + suffix, 1, 0});
    }
    return {text, rows};
}

const std::string kLetters29 = "abcdefghijklmnopqrstuvwxyzABC";

// ---------------------------------------------------------------------------------------------
// Command line and input file

TEST(CommandLine, WrongArgumentCountIsAUsageError) {
    const std::string file = Scratch::get().file("word\n");
    const std::vector<std::vector<std::string>> cases = {{}, {file, file}, {file, file, file}};
    for (const auto &args : cases) {
        SCOPED_TRACE(std::to_string(args.size()) + " arguments");
        expect_run(run_lexomat(args), "", kUsage, 1);
    }
}

TEST(InputFile, MissingFileIsNotOpened) {
    expect_run(run_lexomat({Scratch::get().fresh_path()}), "", kOpenFailed, 2);
}

TEST(InputFile, DirectoryCannotBeRead) {
    expect_run(run_lexomat({Scratch::get().dir().string()}), "", kReadFailed, 2);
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
// Writing the listing fails

struct WriteCase {
    const char *name;
    Stdout stdout_mode;
    std::string input;
    std::string err; // the closing message, if any, comes before the write failure
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.name;
}

class WriteFailureTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailureTest, ReportsTheLostListing) {
    const WriteCase &c = GetParam();
    Options options;
    options.stdout_mode = c.stdout_mode;
    expect_run(run_lexomat({Scratch::get().file(c.input)}, options), "", c.err, 2);
}

std::vector<WriteCase> write_cases() {
    // About 20 kB of listing: more than the output buffer holds.
    const std::string large = distinct_words(500, std::string(26, 'z')).first;
    return {
        {"DevFullSmall", Stdout::DevFull, "the cat\n", kDone + kWriteFailed},
        {"DevFullNoClosingMessage", Stdout::DevFull, "the cat", kWriteFailed},
        {"DevFullLarge", Stdout::DevFull, large, kDone + kWriteFailed},
        {"ClosedSmall", Stdout::Closed, "the cat\n", kDone + kWriteFailed},
        {"ClosedNoClosingMessage", Stdout::Closed, "the cat", kWriteFailed},
        {"ClosedLarge", Stdout::Closed, large, kDone + kWriteFailed},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailureTest, ::testing::ValuesIn(write_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Allocation failures, made with the failalloc library: the first calloc of a run makes the
// table, every later one a word buffer (one per scanner call, the end of a line included).

Options failing_calloc(unsigned long nth, const std::string &report = "") {
    Options options;
    options.env = {{"LD_PRELOAD", FAILALLOC_LIB},
                   {"FAILALLOC_NTH", std::to_string(nth)},
                   {"FAILALLOC_REPORT", report}};
    return options;
}

// The number of calloc calls of a run over the file, each checked to succeed.
unsigned long count_callocs(const std::string &file, const std::string &listing_text,
                            const std::string &err) {
    const std::string report = (Scratch::get().dir() / "calloc-count").string();
    std::remove(report.c_str());
    expect_run(run_lexomat({file}, failing_calloc(0, report)), listing_text, err, 0);
    const std::string count = read_file(report);
    EXPECT_FALSE(count.empty()) << "failalloc wrote no count";
    return std::strtoul(count.c_str(), nullptr, 10);
}

const std::string kTwoWords = "the cat\n";
const std::string kTwoWordsListing = listing({{"the", 1, 0}, {"cat", 1, 0}});

TEST(AllocationFailure, EveryScannerCallTakesOneWordBuffer) {
    const unsigned long for_empty = count_callocs(Scratch::get().file(""), kEmptyListing, kDone);
    const unsigned long for_words =
        count_callocs(Scratch::get().file(kTwoWords), kTwoWordsListing, kDone);
    EXPECT_GE(for_empty, 1u); // the table
    EXPECT_EQ(for_words - for_empty, 3u) << "\"the\", \"cat\" and the end of the line";
}

TEST(AllocationFailure, NoTable) {
    expect_run(run_lexomat({Scratch::get().file(kTwoWords)}, failing_calloc(1)), "", kNoTable, 3);
}

TEST(AllocationFailure, NoWordBuffer) {
    const std::string file = Scratch::get().file(kTwoWords);
    const unsigned long calls = count_callocs(file, kTwoWordsListing, kDone);
    ASSERT_GE(calls, 2u);
    for (const unsigned long nth : {2ul, calls}) {
        SCOPED_TRACE("calloc call " + std::to_string(nth) + " of " + std::to_string(calls));
        expect_run(run_lexomat({file}, failing_calloc(nth)), "", kNoMemory, 2);
    }
    SCOPED_TRACE("a call beyond the last");
    expect_run(run_lexomat({file}, failing_calloc(calls + 1)), kTwoWordsListing, kDone, 0);
}

} // namespace
