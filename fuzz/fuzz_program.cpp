// libFuzzer target: the whole program, in process. Each input becomes a file (one temporary file
// per process, rewritten for every input) that lexomat::run reads; its standard output, standard
// error and exit code are compared byte for byte with a model of the program written here from
// its rules alone (word_model.h, and the word characters of tests/support/code_tables.h):
//
// - the file is read in pieces as fgets reads it with a 750-byte buffer: a piece ends after a
//   line feed, after 749 bytes, or at the end of the file; a zero byte ends the scan of a piece;
// - a word is a run of bytes each 0x2D or from 0x41 up; a longer run than 29 bytes counts as its
//   first 29;
// - 500 distinct words fit: any word after the 500th distinct one is stored ends the run with
//   the word message and exit code 4; so does a word counted 32767 times already;
// - the end of the file found by a read that delivers nothing writes the closing message; found
//   by the read of a last piece (no line feed, fewer than 749 bytes), it writes none;
// - the listing: the header line, a row "%d;\"%s\";%d;%d" per word in order of first appearance
//   (status 0, or 512 for a one-byte word other than "I"), then two line breaks.
//
// Input: byte 0 even: the rest is the file as it is. Byte 0 odd: the rest is a program that
// writes the file (see Generator), so that a few bytes reach 500 distinct words, 32768 repeats
// and lines around 749 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "code_tables.h"
#include "run.h"
#include "word_model.h"

namespace {

// ---- The model ------------------------------------------------------------------------------

struct Outcome {
    std::string out, err;
    int code = 0;
};

const char kDone[] = "\nProgram terminated succesfully!\n";
const char kWordRefused[] = "\nError 004: permanent Error\nPlease contact with author\n";
constexpr std::size_t kMaxWord = 29;

// Counts the words of one piece; false when one is refused.
bool scan(const std::string &piece, word_model::WordCounts &table) {
    const std::size_t end = piece.find('\0');
    const std::string text = piece.substr(0, end);
    const auto word_byte = [&text](std::size_t k) {
        return code_tables::is_word_byte(static_cast<unsigned char>(text[k]));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!word_byte(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && word_byte(j))
            ++j;
        if (table.count(text.substr(i, j - i < kMaxWord ? j - i : kMaxWord)) !=
            word_model::WordCounts::kCounted)
            return false;
        i = j;
    }
    return true;
}

std::string listing(const word_model::WordCounts &table) {
    std::string out = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";
    const std::vector<std::string> &words = table.words();
    for (std::size_t k = 0; k < words.size(); ++k) {
        const int status = word_model::is_full_word(words[k]) ? 0 : 512;
        out += std::to_string(k + 1) + ";\"" + words[k] + "\";" +
               std::to_string(table.counts()[k]) + ";" + std::to_string(status) + "\n";
    }
    return out + "\n\n";
}

Outcome model(const std::string &file) {
    word_model::WordCounts table;
    Outcome result;
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    std::size_t at = 0;
    bool end_of_file = false; // the stream's end-of-file indicator
    for (;;) {
        if (end_of_file)
            break; // found by the read of the last piece: no message
        if (at == file.size()) {
            result.err = kDone; // a read that delivers nothing
            break;
        }
        const word_model::Piece piece = word_model::next_piece(bytes, file.size(), at);
        end_of_file = piece.hit_end;
        const bool counted = scan(file.substr(at, piece.length), table);
        at += piece.length;
        if (!counted) {
            result.err = kWordRefused;
            result.code = 4;
            return result;
        }
    }
    result.out = listing(table);
    return result;
}

// ---- The generator --------------------------------------------------------------------------

// Words to pick from: short and one-byte ones, case pairs, bytes at the edges of the word
// classes, the upper half, and runs of 29 and 30 bytes.
const char *const kDictionary[] = {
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
constexpr std::size_t kDictionarySize = sizeof kDictionary / sizeof kDictionary[0];

// Separators to put after each word: single separators, the edges of the word classes, line
// breaks, a zero byte, and none at all (words run together).
const std::string kSeparators[] = {
    " ", "\n",  "\r\n", ",", "\t",   "0",    "9", "@",
    ".", ",\n", "/",    ":", "\x01", "\n\n", "",  std::string(1, '\0')};
constexpr std::size_t kSeparatorCount = sizeof kSeparators / sizeof kSeparators[0];

// Fillers that pad a line: separators, word bytes and mixtures.
const char *const kFillers[] = {" ", "a", "-", "\xE0", "ab ", "0"};
constexpr std::size_t kFillerCount = sizeof kFillers / sizeof kFillers[0];

constexpr std::size_t kMaxFile = 1u << 17; // the largest file a program writes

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
std::string &input_path() {
    static std::string path = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/lexomat-fuzz-XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0) {
            std::perror("fuzz_program: mkstemp");
            std::abort();
        }
        close(fd);
        return pattern;
    }();
    return path;
}

void remove_input() {
    std::remove(input_path().c_str());
}

// Reads back what a memory stream holds and closes it.
std::string close_stream(std::FILE *stream, char *&buffer, std::size_t &size) {
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

Outcome run_program(const std::string &file) {
    const std::string &path = input_path();
    std::FILE *input = std::fopen(path.c_str(), "wb");
    if (input == nullptr || std::fwrite(file.data(), 1, file.size(), input) != file.size() ||
        std::fclose(input) != 0) {
        std::perror("fuzz_program: writing the input file");
        std::abort();
    }
    char *out_buffer = nullptr, *err_buffer = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE *out = open_memstream(&out_buffer, &out_size);
    std::FILE *err = open_memstream(&err_buffer, &err_size);
    if (out == nullptr || err == nullptr) {
        std::perror("fuzz_program: open_memstream");
        std::abort();
    }
    std::string program = "lexomat";
    std::string argument = path;
    char *argv[] = {&program[0], &argument[0], nullptr};
    Outcome result;
    result.code = lexomat::run(2, argv, out, err);
    result.out = close_stream(out, out_buffer, out_size);
    result.err = close_stream(err, err_buffer, err_size);
    return result;
}

// A text with its bytes outside the printable ASCII range escaped, and cut to its first bytes.
std::string shown(const std::string &text, std::size_t from = 0) {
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

void report(const char *what, const std::string &got, const std::string &want) {
    std::size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k])
        ++k;
    const std::size_t from = k > 100 ? k - 100 : 0;
    std::fprintf(stderr,
                 "fuzz_program: %s differs at byte %zu (%zu bytes, the model %zu)\n"
                 "  program: %s\n  model:   %s\n",
                 what, k, got.size(), want.size(), shown(got, from).c_str(),
                 shown(want, from).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool cleanup_registered = std::atexit(remove_input) == 0;
    (void)cleanup_registered;
    if (size == 0)
        return 0;
    const std::string file = data[0] % 2 == 0
                                 ? std::string(reinterpret_cast<const char *>(data + 1), size - 1)
                                 : Generator(data + 1, size - 1).file();
    const Outcome want = model(file);
    const Outcome got = run_program(file);
    if (got.code == want.code && got.out == want.out && got.err == want.err)
        return 0;
    std::fprintf(stderr, "fuzz_program: a file of %zu bytes: %s\n", file.size(),
                 shown(file).c_str());
    if (got.code != want.code)
        std::fprintf(stderr, "fuzz_program: exit code %d, the model %d\n", got.code, want.code);
    if (got.err != want.err)
        report("standard error", got.err, want.err);
    if (got.out != want.out)
        report("standard output", got.out, want.out);
    std::abort();
}
