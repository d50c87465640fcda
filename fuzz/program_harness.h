// The harness of the fuzz targets that run a whole program in process (fuzz_program: lexomat,
// fuzz_any_size: lexomat-all): the file an input stands for, the run of the program on it (one
// temporary file per process, rewritten for every input) and the byte-for-byte comparison of
// its standard output, standard error and exit code with the suite's model.
//
// Input: byte 0 even: the rest is the file as it is. Byte 0 odd: the rest is a program that
// writes the file (see Generator), so that a few bytes reach 500 distinct words, 32768 repeats
// and lines around 749 bytes.
#ifndef LEXOMAT_FUZZ_PROGRAM_HARNESS_H
#define LEXOMAT_FUZZ_PROGRAM_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "program_model.h"

namespace program_harness {

struct Outcome {
    std::string out, err;
    int code = 0;
};

// ---- The generator --------------------------------------------------------------------------

// Words to pick from: short and one-byte ones, case pairs, bytes at the edges of the word
// classes, the upper half, and runs of 29 and 30 bytes.
inline const char *const kDictionary[] = {
    "the",
    "cat",
    "dog",
    "a",
    "I",
    "i",
    "-",
    "--",
    "well-known",
    "don",
    "t",
    "The",
    "THE",
    "[x]",
    "{y}",
    "snake_case",
    "~",
    "`",
    "^",
    "\x7F",
    "\x80",
    "\xFF",
    "\xC0\xC1",
    "\xE0\xF2\xE0",
    "\xA0",
    "A",
    "Z",
    "z",
    "ZZ",
    "\\",
    "abcdefghijklmnopqrstuvwxyzabc",
    "abcdefghijklmnopqrstuvwxyzabcd",
    "abcdefghijklmnopqrstuvwxyzabce",
};
inline constexpr std::size_t kDictionarySize = sizeof kDictionary / sizeof kDictionary[0];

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
//   8 s n     as 1, with n from 490 to 509: around the 500 distinct words
//   9 f l     as 5, with l from 740 to 759: around the 749 bytes of a piece
//  10 d n     as 2, with n from 32760 to 32775 and each word on a line of its own, so that
//             no piece cuts one: around the 32767 occurrences
//   others    a line feed
class Generator {
  public:
    Generator(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::string file() {
        while (at_ < size_ && file_.size() < kMaxFile) {
            const unsigned op = byte() % 16;
            if (op == 0) {
                word(kDictionary[byte() % kDictionarySize]);
            } else if (op == 1 || op == 8) {
                const unsigned first = byte();
                distinct(first, op == 1 ? pair() % 1024 : 490 + byte() % 20);
            } else if (op == 2) {
                const char *w = kDictionary[byte() % kDictionarySize];
                repeat(w + separator_, pair());
            } else if (op == 10) {
                const char *w = kDictionary[byte() % kDictionarySize];
                repeat(w + std::string("\n"), 32760 + byte() % 16);
            } else if (op == 3) {
                separator_ = kSeparators[byte() % kSeparatorCount];
            } else if (op == 4) {
                const unsigned n = byte();
                for (unsigned k = 0; k < n && at_ < size_; ++k)
                    file_ += static_cast<char>(data_[at_++]);
            } else if (op == 5 || op == 9) {
                const char *filler = kFillers[byte() % kFillerCount];
                pad(filler, op == 5 ? pair() % 1600 : 740 + byte() % 20);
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

// The one input file of this process, removed when it ends.
inline std::string &input_path() {
    static std::string path = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/lexomat-fuzz-XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0) {
            std::perror("fuzz: mkstemp");
            std::abort();
        }
        close(fd);
        return pattern;
    }();
    return path;
}

inline void remove_input() {
    std::remove(input_path().c_str());
}

// Reads back what a memory stream holds and closes it.
inline std::string close_stream(std::FILE *stream, char *&buffer, std::size_t &size) {
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Runs `run` (lexomat::run or lexomat::run_all) in process on a file holding `file`.
inline Outcome run_program(int (*run)(int, char **, std::FILE *, std::FILE *),
                           const std::string &file) {
    const std::string &path = input_path();
    std::FILE *input = std::fopen(path.c_str(), "wb");
    if (input == nullptr || std::fwrite(file.data(), 1, file.size(), input) != file.size() ||
        std::fclose(input) != 0) {
        std::perror("fuzz: writing the input file");
        std::abort();
    }
    char *out_buffer = nullptr, *err_buffer = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE *out = open_memstream(&out_buffer, &out_size);
    std::FILE *err = open_memstream(&err_buffer, &err_size);
    if (out == nullptr || err == nullptr) {
        std::perror("fuzz: open_memstream");
        std::abort();
    }
    std::string program = "lexomat";
    std::string argument = path;
    char *argv[] = {&program[0], &argument[0], nullptr};
    Outcome result;
    result.code = run(2, argv, out, err);
    result.out = close_stream(out, out_buffer, out_size);
    result.err = close_stream(err, err_buffer, err_size);
    return result;
}

// A text with its bytes outside the printable ASCII range escaped, and cut to its first bytes.
inline std::string shown(const std::string &text, std::size_t from = 0) {
    std::string s;
    const std::size_t end = text.size() < from + 300 ? text.size() : from + 300;
    for (std::size_t k = from; k < end; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            s += text[k];
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        }
    }
    return end < text.size() ? s + "..." : s;
}

inline void report(const char *what, const std::string &got, const std::string &want) {
    std::size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k])
        ++k;
    const std::size_t from = k > 100 ? k - 100 : 0;
    std::fprintf(stderr,
                 "fuzz: %s differs at byte %zu (%zu bytes, the model %zu)\n"
                 "  program: %s\n  model:   %s\n",
                 what, k, got.size(), want.size(), shown(got, from).c_str(),
                 shown(want, from).c_str());
}

// The whole test of one input: the file it stands for, run by `run` and compared with what the
// suite's model of the programs (tests/support/program_model.h) says of it under `limits`;
// aborts on a difference, after showing it.
inline int test_one_input(const std::uint8_t *data, std::size_t size,
                          int (*run)(int, char **, std::FILE *, std::FILE *),
                          const program_model::Limits &limits) {
    static const bool cleanup_registered = std::atexit(remove_input) == 0;
    (void)cleanup_registered;
    if (size == 0)
        return 0;
    const std::string file = data[0] % 2 == 0
                                 ? std::string(reinterpret_cast<const char *>(data + 1), size - 1)
                                 : Generator(data + 1, size - 1).file();
    const program_model::Outcome model = program_model::run(file, limits);
    const Outcome want = {model.out, model.err, model.exit_code};
    const Outcome got = run_program(run, file);
    if (got.code == want.code && got.out == want.out && got.err == want.err)
        return 0;
    std::fprintf(stderr, "fuzz: a file of %zu bytes: %s\n", file.size(), shown(file).c_str());
    if (got.code != want.code)
        std::fprintf(stderr, "fuzz: exit code %d, the model %d\n", got.code, want.code);
    if (got.err != want.err)
        report("standard error", got.err, want.err);
    if (got.out != want.out)
        report("standard output", got.out, want.out);
    std::abort();
}

} // namespace program_harness

#endif // LEXOMAT_FUZZ_PROGRAM_HARNESS_H
