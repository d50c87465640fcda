// Runs the built lexomat as a child process for the whole-program tests, and the bytes those
// tests expect of it. The platform part, starting the child, is in child_process.h.
//
// Set LEXOMAT_WRAPPER to run every lexomat under another program, its words separated by
// spaces and put before the lexomat command line, for instance:
//
//   LEXOMAT_WRAPPER="valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all
//                    -q --soname-synonyms=somalloc=nouserintercepts" ./cli_tests
//
// The last option keeps valgrind from replacing the calloc of the failalloc library, which the
// allocation-failure tests load with LD_PRELOAD. A report from the wrapper shows as unexpected
// bytes on standard error or as a wrong exit code. In a cross build the emulator's words come
// first (LEXOMAT_EMULATOR).
//
// On Windows standard output and error are text streams that end lines with CRLF; the tests see
// them with LF, and a line feed that came without its carriage return is marked so that it
// shows. Elsewhere the tests see the bytes as they are.
#ifndef LEXOMAT_TESTS_RUN_LEXOMAT_H
#define LEXOMAT_TESTS_RUN_LEXOMAT_H

#include "child_process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lexomat_test {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// ---------------------------------------------------------------------------------------------
// Running lexomat

// The program run: lexomat, or lexomat-all, its companion without the table's limits.
enum class Program { Lexomat, All };

struct Options {
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing) the parent's
    Stdout stdout_mode = Stdout::Captured;
    std::size_t pipe_bytes = 0; // Stdout::Pipe: bytes read before the pipe is closed
    Program which = Program::Lexomat;
    std::string program; // run in place of `which` when not empty: a test build or a helper
};

// A scratch directory for generated inputs and captured outputs, removed at exit. Paths are
// UTF-8 strings on every platform.
class Scratch {
  public:
    static Scratch &get();
    std::string dir() const { return dir_.u8string(); }

    // A new file holding the given bytes, named name, or inputN.txt when name is empty.
    std::string file(const std::string &bytes, const std::string &name = "");

    // A path that no file has been made at.
    std::string fresh_path();

    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

  private:
    Scratch();
    ~Scratch();

    fs::path dir_;
    int files_ = 0;
};

// The bytes of a file, by its UTF-8 path.
std::string read_file(const std::string &path);

// Runs lexomat (options.which) with the given arguments; standard input is the null device.
Run run_lexomat(const std::vector<std::string> &args, const Options &options = {});

void expect_run(const Run &run, const std::string &out, const std::string &err, int exit_code);

// ---------------------------------------------------------------------------------------------
// Allocation failures, made by failalloc (failalloc.h): preloaded into lexomat, or, where that
// is lacking, built into a test-only lexomat

// Options that run `which` with calloc call nth failing (0: none) and write the number of calls
// and of descriptors left open to the file `report` (empty: nowhere).
Options failing_calloc(unsigned long nth, const std::string &report = "",
                       Program which = Program::Lexomat);

// The number of calloc calls of a run over the file, each checked to succeed.
unsigned long count_callocs(const std::string &file, const std::string &listing_text,
                            const std::string &err, Program which = Program::Lexomat);

// A run as run_lexomat makes it (with the given standard output), calloc call nth failing (0:
// none), and the number of descriptors above 2 that lexomat left open at its exit, from
// failalloc's report (-1: no report written).
struct DescriptorRun {
    Run run;
    int left_open = -1;
};
DescriptorRun run_counting_descriptors(const std::vector<std::string> &args, unsigned long nth,
                                       Stdout stdout_mode = Stdout::Captured,
                                       Program which = Program::Lexomat);

// The descriptors lexomat inherits: what a run that opens nothing, a usage error, leaves open.
int inherited_descriptors();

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
inline std::string listing(const std::vector<Row> &rows) {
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

inline std::string repeat(const std::string &text, int times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The n-th of up to 17576 distinct words of three small letters: "aaa", "aab", ...
inline std::string word_number(int n) {
    const char word[] = {static_cast<char>('a' + n / 676), static_cast<char>('a' + n / 26 % 26),
                         static_cast<char>('a' + n % 26), '\0'};
    return word;
}

// n distinct words, each followed by suffix and a line break, and the rows they list as.
inline std::pair<std::string, std::vector<Row>> distinct_words(int n,
                                                               const std::string &suffix = "") {
    std::string text;
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        text += word_number(i) + suffix + "\n";
        rows.push_back({word_number(i) + suffix, 1, 0});
    }
    return {text, rows};
}

const std::string kLetters29 = "abcdefghijklmnopqrstuvwxyzABC";

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_RUN_LEXOMAT_H
