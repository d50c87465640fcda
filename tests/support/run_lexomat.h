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
#include "program_model.h"
#include "programs.h"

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

// The programs under test (programs.h): lexomat, and lexomat-all, its companion without the
// table's limits.
using programs::kAll;
using programs::kLexomat;
using programs::Program;

struct Options {
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing) the parent's
    Stdout stdout_mode = Stdout::Captured;
    std::size_t pipe_bytes = 0;       // Stdout::Pipe: bytes read before the pipe is closed
    const Program *which = &kLexomat; // the program run, by its built binary
    std::string binary; // run in place of `which`'s binary when not empty: a test build or a helper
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

// Runs lexomat with the given arguments; standard input is the null device.
Run run_lexomat(const std::vector<std::string> &args, const Options &options = {});

void expect_run(const Run &run, const std::string &out, const std::string &err, int exit_code);

// ---------------------------------------------------------------------------------------------
// Allocation failures, made by failalloc (failalloc.h): preloaded into lexomat, or, where that
// is lacking, built into a test-only lexomat

// Options that run `which` with calloc call nth failing (0: none) and write the number of calls
// and of descriptors left open to the file `report` (empty: nowhere).
Options failing_calloc(unsigned long nth, const std::string &report = "",
                       const Program &which = kLexomat);

// The number of calloc calls of a run over the file, each checked to succeed.
unsigned long count_callocs(const std::string &file, const std::string &listing_text,
                            const std::string &err, const Program &which = kLexomat);

// A run as run_lexomat makes it (with the given standard output), calloc call nth failing (0:
// none), and the number of descriptors above 2 that lexomat left open at its exit, from
// failalloc's report (-1: no report written).
struct DescriptorRun {
    Run run;
    int left_open = -1;
};
DescriptorRun run_counting_descriptors(const std::vector<std::string> &args, unsigned long nth,
                                       Stdout stdout_mode = Stdout::Captured,
                                       const Program &which = kLexomat);

// The descriptors lexomat inherits: what a run that opens nothing, a usage error, leaves open.
int inherited_descriptors();

// ---------------------------------------------------------------------------------------------
// Expected bytes: from the model of the program (program_model.h)

namespace message = program_model::message;
namespace exit_code = program_model::exit_code;
using program_model::listing;
using program_model::Row;

inline void expect_run(const Run &run, const program_model::Outcome &expected) {
    expect_run(run, expected.out, expected.err, expected.exit_code);
}

// What lexomat writes and returns for a readable file holding `text`.
inline program_model::Outcome lexomat_outcome(const std::string &text) {
    return programs::outcome(kLexomat, text);
}

const std::string kEmptyListing = listing(std::vector<Row>{});

// String literals that may hold zero bytes.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

inline std::string repeat(const std::string &text, std::size_t times) {
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// The n-th of up to 17576 distinct words of three small letters: "aaa", "aab", ...
inline std::string word_number(std::size_t n) {
    const char word[] = {static_cast<char>('a' + n / 676), static_cast<char>('a' + n / 26 % 26),
                         static_cast<char>('a' + n % 26), '\0'};
    return word;
}

// n distinct words, each followed by suffix and a line break, and the rows they list as.
inline std::pair<std::string, std::vector<Row>> distinct_words(std::size_t n,
                                                               const std::string &suffix = "") {
    std::string text;
    std::vector<Row> rows;
    for (std::size_t i = 0; i < n; ++i) {
        text += word_number(i) + suffix + "\n";
        rows.push_back({word_number(i) + suffix, 1, 0});
    }
    return {text, rows};
}

// A word of the most bytes that count, and longer runs: the letters a to z and A to Z in turn.
inline std::string letters(std::size_t size) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    for (std::size_t k = 0; k < size; ++k)
        text += alphabet[k % alphabet.size()];
    return text;
}
const std::string kLongestWord = letters(program_model::kMaxWord);

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_RUN_LEXOMAT_H
