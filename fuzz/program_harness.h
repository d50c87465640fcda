// The harness of the fuzz targets that run a whole program in process (fuzz_program: lexomat,
// fuzz_any_size: lexomat-all), each a row of the suite's programs under test,
// tests/support/programs.h: the file an input stands for, the run of the program on it in a
// private folder of the process (removed when it ends), and the byte-for-byte comparison of its
// standard output, standard error and exit code with the suite's model of the programs,
// tests/support/program_model.h, under the program's limits and options.
//
// Input, the same for both targets so that they share one seed corpus: byte 0 draws
// lexomat-all's options (draw_options); lexomat, which has none, ignores it. Byte 1 even: the
// rest is the file as it is. Byte 1 odd: the rest is a program that writes the file (see
// Generator), so that a few bytes reach a full table, a word past the highest count and lines
// around the length of a piece. For lexomat-all the other bits of byte 1 draw the threads
// (--jobs=1 to 8) and the block size (kBlockSizes), and the input's size draws the threads' way
// of counting (kSharings), which change nothing in the listing; 0 and 1 draw one thread and the
// default block size.
#ifndef LEXOMAT_FUZZ_PROGRAM_HARNESS_H
#define LEXOMAT_FUZZ_PROGRAM_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "hex_dump.h"
#include "program_model.h"
#include "programs.h"
#include "same_text.h"

namespace program_harness {

using program_model::Outcome;

// ---- The generator --------------------------------------------------------------------------

// Words to pick from: short and one-byte ones, case pairs, bytes at the edges of the word
// classes, the upper half, runs as long as a word and one byte longer, and UTF-8.
inline const std::vector<std::string> kDictionary = [] {
    std::vector<std::string> words = {
        "the",        "cat", "dog", "a",    "I",    "i",    "-",        "--",
        "well-known", "don", "t",   "The",  "THE",  "[x]",  "{y}",      "snake_case",
        "~",          "`",   "^",   "\x7F", "\x80", "\xFF", "\xC0\xC1", "\xE0\xF2\xE0",
        "\xA0",       "A",   "Z",   "z",    "ZZ",   "\\"};
    std::string run;
    for (std::size_t k = 0; k < program_model::kMaxWord; ++k)
        run += static_cast<char>('a' + k % 26);
    words.push_back(run);
    words.push_back(run + "d"); // the same word once cut
    words.push_back(run + "e");
    // UTF-8 for lexomat-all's options: Cyrillic words in both cases, Yo, a lone lead byte, a
    // byte order mark, an overlong "A", a surrogate, a quotation mark.
    for (const char *utf8 :
         {u8"Слово", u8"слово", u8"Ё", "\xD0", "\xEF\xBB\xBF", "\xC1\x81", "\xED\xA0\x80", u8"«"})
        words.push_back(utf8);
    return words;
}();

// Separators to put after each word: single separators, the edges of the word classes, line
// breaks, a zero byte, and none at all (words run together).
inline const std::string kSeparators[] = {
    " ", "\n",  "\r\n", ",", "\t",   "0",    "9", "@",
    ".", ",\n", "/",    ":", "\x01", "\n\n", "",  std::string(1, '\0')};
inline constexpr std::size_t kSeparatorCount = sizeof kSeparators / sizeof kSeparators[0];

// Fillers that pad a line: separators, word bytes and mixtures.
inline const char *const kFillers[] = {" ", "a", "-", "\xE0", "ab ", "0"};
inline constexpr std::size_t kFillerCount = sizeof kFillers / sizeof kFillers[0];

inline constexpr std::size_t kMaxFile = 1u << 17; // the largest file a program writes

// The program is a series of operations, each a byte (its value modulo 16) and its operands;
// missing bytes read as zero and the program ends with its bytes:
//   0 d       a word of the dictionary, then the separator
//   1 s n n   n (0-1023, 16 bits) distinct words from number s on, each followed by the separator
//   2 d n n   a word of the dictionary n (0-65535) times, each followed by the separator
//   3 s       the separator becomes kSeparators[s]
//   4 n ...   n raw bytes, as they are
//   5 f l l   the current line padded with kFillers[f] to l (0-1599) bytes
//   6 c n     a run of n (0-63) bytes c
//   8 s n     as 1, with n within 10 of the words a table holds (kTableWords - 10 on)
//   9 f l     as 5, with l within 10 of the bytes of a piece (kPiece - 9 on)
//  10 d n     as 2, with n within 8 of the highest count (kTableFrequency - 7 on) and each word
//             on a line of its own, so that no piece cuts one
//   others    a line feed
constexpr unsigned kAroundTable = program_model::kTableWords - 10;
constexpr unsigned kAroundPiece = program_model::kPiece - 9;
constexpr unsigned kAroundFrequency = program_model::kTableFrequency - 7;
class Generator {
  public:
    Generator(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::string file() {
        while (at_ < size_ && file_.size() < kMaxFile) {
            const unsigned op = byte() % 16;
            if (op == 0) {
                word(kDictionary[byte() % kDictionary.size()]);
            } else if (op == 1 || op == 8) {
                const unsigned first = byte();
                distinct(first, op == 1 ? pair() % 1024 : kAroundTable + byte() % 20);
            } else if (op == 2) {
                const std::string &w = kDictionary[byte() % kDictionary.size()];
                repeat(w + separator_, pair());
            } else if (op == 10) {
                const std::string &w = kDictionary[byte() % kDictionary.size()];
                repeat(w + "\n", kAroundFrequency + byte() % 16);
            } else if (op == 3) {
                separator_ = kSeparators[byte() % kSeparatorCount];
            } else if (op == 4) {
                const unsigned n = byte();
                for (unsigned k = 0; k < n && at_ < size_; ++k)
                    file_ += static_cast<char>(data_[at_++]);
            } else if (op == 5 || op == 9) {
                const char *filler = kFillers[byte() % kFillerCount];
                pad(filler, op == 5 ? pair() % 1600 : kAroundPiece + byte() % 20);
            } else if (op == 6) {
                const char c = static_cast<char>(byte());
                file_.append(byte() % 64, c);
            } else {
                file_ += '\n';
            }
        }
        return file_;
    }

  private:
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0u; }
    unsigned pair() {
        const unsigned low = byte();
        return low | byte() << 8;
    }
    void word(const std::string &w) { file_ += w + separator_; }

    void distinct(unsigned first, unsigned n) {
        for (unsigned k = 0; k < n; ++k)
            word(numbered(first + k));
    }

    // Appends text n times, or until the file is full.
    void repeat(const std::string &text, unsigned n) {
        for (unsigned k = 0; k < n && file_.size() < kMaxFile; ++k)
            file_ += text;
    }

    // Pads the current line (from the last line feed on) to length bytes.
    void pad(const std::string &filler, std::size_t length) {
        const std::size_t feed = file_.rfind('\n');
        const std::size_t line_start = feed == std::string::npos ? 0 : feed + 1;
        while (file_.size() - line_start < length)
            file_ += filler;
    }

    // A distinct word for every number: "x" and the number's base-26 digits in letters.
    static std::string numbered(unsigned k) {
        std::string w = "x";
        do {
            w += static_cast<char>('a' + k % 26);
            k /= 26;
        } while (k != 0);
        return w;
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string file_;
    std::string separator_ = " ";
};

// ---- The program under test -----------------------------------------------------------------

// Block sizes to draw: the default, tiny blocks that grow to hold a line, and sizes around a
// piece (SCAN_LINE_BOUND - 1 bytes).
inline const char *const kBlockSizes[] = {"",     "1",    "2",     "3",   "7",    "16",
                                          "100",  "748",  "749",   "750", "1000", "1498",
                                          "1499", "4096", "65536", "5"};

// The threads' ways of counting to draw: the program's choice, tables of their own, parts.
inline const char *const kSharings[] = {"", "tables", "parts"};

// Sets the environment variable, or removes it for an empty value.
inline void set_variable(const char *name, const char *value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value == 0)
        unsetenv(name);
    else
        setenv(name, value, 1);
#endif
}

namespace fs = std::filesystem;

// A folder of this process's own for its files, made as mkdtemp makes one (a fresh random name,
// created or refused at once) and removed when the process ends.
inline const fs::path &private_folder() {
    static const fs::path folder = [] {
        std::random_device entropy;
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        for (int attempt = 0; attempt < 100 && !error; ++attempt) {
            const fs::path candidate = base / ("lexomat-fuzz-" + std::to_string(entropy()));
            if (fs::create_directory(candidate, error))
                return candidate;
        }
        std::fprintf(stderr, "fuzz: cannot make a folder of its own\n");
        std::abort();
    }();
    return folder;
}

inline void remove_private_folder() {
    std::error_code ignored;
    fs::remove_all(private_folder(), ignored);
}

inline std::FILE *open_file(const fs::path &path, const char *mode) {
    std::FILE *file = std::fopen(path.u8string().c_str(), mode);
    if (file == nullptr) {
        std::perror(("fuzz: " + path.u8string()).c_str());
        std::abort();
    }
    return file;
}

// Reads back what a stream written from its start holds, and closes it.
inline std::string read_back(std::FILE *stream) {
    std::string text;
    std::rewind(stream);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, n);
    std::fclose(stream);
    return text;
}

// Runs the program in process with its row's arguments, then `args`, then files holding
// `files`, in order.
inline Outcome run_program(const programs::Program &under_test,
                           const std::vector<std::string> &files,
                           const std::vector<std::string> &args = {}) {
    const fs::path &folder = private_folder();
    std::vector<std::string> words = {under_test.name};
    words.insert(words.end(), under_test.arguments.begin(), under_test.arguments.end());
    words.insert(words.end(), args.begin(), args.end());
    for (std::size_t k = 0; k < files.size(); ++k) {
        const fs::path path = folder / ("input" + std::to_string(k));
        std::FILE *input = open_file(path, "wb");
        const std::string &file = files[k];
        if (std::fwrite(file.data(), 1, file.size(), input) != file.size() ||
            std::fclose(input) != 0) {
            std::perror("fuzz: writing the input file");
            std::abort();
        }
        words.push_back(path.u8string());
    }
    std::FILE *out = open_file(folder / "out", "w+b");
    std::FILE *err = open_file(folder / "err", "w+b");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    Outcome result;
    result.exit_code = under_test.run(static_cast<int>(words.size()), argv.data(), out, err);
    result.out = read_back(out);
    result.err = read_back(err);
    return result;
}

inline std::string shown(const std::string &text, std::size_t from = 0) {
    return lexomat_test::printable(text, from, 300);
}

// Compares what the program did with what the model says; aborts on a difference, after
// showing it.
inline void compare(const std::string &file, const Outcome &got, const Outcome &want) {
    if (got.exit_code == want.exit_code && got.out == want.out && got.err == want.err)
        return;
    std::fprintf(stderr, "fuzz: a file of %zu bytes: %s\n", file.size(), shown(file).c_str());
    if (got.exit_code != want.exit_code)
        std::fprintf(stderr, "fuzz: exit code %d, the model %d\n", got.exit_code, want.exit_code);
    for (const auto &[what, got_text, want_text] :
         {std::tuple<const char *, const std::string &, const std::string &>{"standard error",
                                                                             got.err, want.err},
          {"standard output", got.out, want.out}})
        if (got_text != want_text)
            std::fprintf(stderr, "fuzz: %s: %s\n", what,
                         lexomat_test::text_difference(got_text, want_text).c_str());
    remove_private_folder(); // abort runs no exit handler
    std::abort();
}

// The file an input of at least two bytes stands for (see the top of this file), and the
// folder's removal at exit.
inline std::string file_of(const std::uint8_t *data, std::size_t size) {
    // The folder is made before its removal is registered, so that it is removed before it is
    // destroyed.
    static const bool cleanup_registered =
        !private_folder().empty() && std::atexit(remove_private_folder) == 0;
    (void)cleanup_registered;
    return data[1] % 2 == 0 ? std::string(reinterpret_cast<const char *>(data + 2), size - 2)
                            : Generator(data + 2, size - 2).file();
}

// The whole test of one input for a program without options: the file it stands for (byte 0
// ignored), run by the program and compared with what the model says of it under the
// program's limits.
inline int test_one_input(const std::uint8_t *data, std::size_t size,
                          const programs::Program &program) {
    if (size < 2)
        return 0;
    const std::string file = file_of(data, size);
    compare(file, run_program(program, {file}), programs::outcome(program, file));
    return 0;
}

// lexomat-all's options drawn from a byte: --letters (none, en, ru, all), --table (none, 866,
// 1251, -2, utf-8; 1251 where --letters needs one and none is drawn), --fold (none, lower,
// upper) and --sort (first, freq), with the file read as one file or as its two halves. Byte 0
// draws none of them.
struct DrawnOptions {
    program_model::Dictionary dictionary;
    bool halves;
};
inline DrawnOptions draw_options(unsigned b) {
    static const char *const letters[] = {"", "en", "ru", "all"};
    static const char *const tables[] = {"", "866", "1251", "-2", "utf-8"};
    static const char *const folds[] = {"", "lower", "upper"};
    DrawnOptions drawn{{letters[b % 4], tables[b / 4 % 5], folds[b / 20 % 3], b / 60 % 2 == 1},
                       b / 120 % 2 == 1};
    program_model::Dictionary &d = drawn.dictionary;
    if ((d.letters == "ru" || d.letters == "all") && d.table.empty())
        d.table = "1251";
    return drawn;
}

// The whole test of one input for lexomat-all: byte 0 draws its options (draw_options), byte 1
// its threads and block size, its size their way of counting, the file is run with them, as one
// file or its two halves, and compared with what the model of lexomat-all says of it with those
// options.
inline int test_one_input_with_options(const std::uint8_t *data, std::size_t size,
                                       const programs::Program &program) {
    if (size < 2)
        return 0;
    const DrawnOptions drawn = draw_options(data[0]);
    const std::string file = file_of(data, size);
    std::vector<std::string> files = {file};
    if (drawn.halves)
        files = {file.substr(0, file.size() / 2), file.substr(file.size() / 2)};
    std::vector<std::string> args = program_model::arguments_of(drawn.dictionary);
    args.push_back("--jobs=" + std::to_string(1 + (data[1] >> 1) % 8));
    const char *block_size = kBlockSizes[data[1] >> 4];
    const char *sharing = kSharings[size % std::size(kSharings)];
    set_variable("LEXOMAT_BLOCK_SIZE", block_size);
    set_variable("LEXOMAT_SHARING", sharing);
    const Outcome got = run_program(program, files, args);
    set_variable("LEXOMAT_BLOCK_SIZE", "");
    set_variable("LEXOMAT_SHARING", "");
    const Outcome want = program_model::run_all(files, drawn.dictionary);
    if (got.exit_code != want.exit_code || got.out != want.out || got.err != want.err)
        std::fprintf(stderr, "fuzz: %s, blocks of %s bytes, counting %s\n", args.back().c_str(),
                     *block_size != 0 ? block_size : "the default",
                     *sharing != 0 ? sharing : "as the program chooses");
    compare(file, got, want);
    return 0;
}

} // namespace program_harness

#endif // LEXOMAT_FUZZ_PROGRAM_HARNESS_H
