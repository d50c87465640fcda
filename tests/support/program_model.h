// The suite's one model of what the programs do with a file, written from their rules and never
// from the code it checks. Every whole-program test, fault test and fuzz target takes the
// listing, the message and the exit code it expects from here.
//
// - A file is read in pieces as fgets reads it with a buffer of SCAN_LINE_BOUND bytes: a piece
//   ends after a line feed, after SCAN_LINE_BOUND - 1 bytes, or at the end of the file.
// - A zero byte ends the words of its piece; the rest of the piece is not looked at.
// - A word is a run of word bytes (code_tables::is_word_byte: 0x2D and every byte from 0x41 up);
//   a longer run than SCAN_WORD_SIZE - 1 bytes counts as its first SCAN_WORD_SIZE - 1.
// - The words are counted in order of first appearance, under limits: once `distinct` words are
//   stored, any further word is refused, a known one too; a word counted `frequency` times
//   already is refused. lexomat has the limits of its table; lexomat-all has none.
// - A refused word ends the run with the word message and exit code 4, nothing listed.
// - The end of the file met by a read that delivers nothing (the file is empty, or its last
//   piece ended with a line feed or filled the buffer) writes the closing message; met by the
//   read of a shorter last piece without a line feed, it writes none.
// - The listing: the header line, then per word "N;\"WORD\";FREQ;STATUS" in order of first
//   appearance, numbered from 1, with status 0 for a word of two or more bytes or "I" and 512
//   for any other; then two line breaks.
//
// lexomat-all's options (Dictionary, run_all), from the issue that asked for them:
// - Several files: one listing of all their words, the files read in the order named, each on
//   its own (no word spans two). The closing message follows the end of the last file, as above.
// - --letters=en|ru|all: a word is a maximal run of letters: Latin (A-Z, a-z), the Cyrillic
//   letters of the table (code_tables.h), or both. The file is read as a stream: no pieces, and
//   every byte that is no letter separates, the zero byte and the hyphen included. A word keeps
//   its first kMaxWord letters; the rest of a longer run is dropped.
// - --table=866|1251|-2|utf-8. In UTF-8 (RFC 3629's well-formed sequences) the letters are A-Z,
//   a-z and U+0410 to U+044F, U+0401, U+0451; any other character, and any byte that is not part
//   of a well-formed sequence, separates; a word's kMaxWord are letters, not bytes; the words
//   are listed in UTF-8, and a word of one letter has the status of a one-character word. With
//   neither --letters nor --fold the table changes nothing.
// - --fold=lower|upper: each word's letters in that case before it is counted, the Latin ones
//   always, the Cyrillic ones of the table when one is given (in UTF-8: U+0410-U+042F with
//   U+0430-U+044F, U+0401 with U+0451); listed so, with the status of the word as listed.
// - --sort=freq: the rows most frequent first, equal frequencies in order of first appearance,
//   numbered 1 to n as listed.
#ifndef LEXOMAT_TESTS_PROGRAM_MODEL_H
#define LEXOMAT_TESTS_PROGRAM_MODEL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "SIMPSCAN.h"
#include "WSTR.h"
#include "code_tables.h"

namespace program_model {

// ---- Fixed texts and exit codes -------------------------------------------------------------

namespace message {
inline const char *const usage = "\nUsage: lexomat[.exe] filename.ext\n";
inline const char *const open_failed = "\nError 002: Bad Data or File not Found.";
inline const char *const no_table = "\nError 003: permanent Error\nPlease contact with author\n";
inline const char *const read_failed = "\nError 002: Can't read the String";
inline const char *const no_memory = "\nError 002: No Memory.";
inline const char *const word_refused =
    "\nError 004: permanent Error\nPlease contact with author\n";
inline const char *const done = "\nProgram terminated succesfully!\n";
inline const char *const write_failed = "\nError 002: Can't write the Listing";
// lexomat-all's usage error: what is wrong, its usage line, and where its help is.
inline std::string all_usage(const std::string &reason) {
    return "\nlexomat-all: " + reason +
           "\nUsage: lexomat-all[.exe] [OPTION]... FILE...\n"
           "Try 'lexomat-all --help' for more information.\n";
}
} // namespace message

namespace exit_code {
constexpr int success = 0;
constexpr int usage = 1;
constexpr int io_or_memory = 2;
constexpr int no_table = 3;
constexpr int word_refused = 4;
} // namespace exit_code

inline const char *const kHeader = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";

// ---- Sizes, from the headers ----------------------------------------------------------------

constexpr std::size_t kPiece = SCAN_LINE_BOUND - 1;  // the longest piece a read delivers
constexpr std::size_t kMaxWord = SCAN_WORD_SIZE - 1; // the bytes of a word that count
constexpr std::size_t kTableWords = WSTR_CAPACITY;   // distinct words in lexomat's table
constexpr std::uint64_t kTableFrequency =            // the highest count lexomat's table holds
    static_cast<std::uint64_t>(std::numeric_limits<decltype(WSTR::nFreq)>::max());

struct Limits {
    std::size_t distinct;    // the most distinct words stored
    std::uint64_t frequency; // the highest count of a word
};

inline Limits lexomat_limits() {
    return {kTableWords, kTableFrequency};
}

inline Limits unlimited() {
    return {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::uint64_t>::max()};
}

// ---- Reading --------------------------------------------------------------------------------

struct Piece {
    std::size_t begin, length;
    bool hit_end; // the read ran into the end of the file: a short last piece, no line feed
};

// The piece a read from byte `at` (below the size) delivers.
inline Piece next_piece(const std::string &file, std::size_t at) {
    std::size_t n = 0;
    while (n < kPiece && at + n < file.size() && file[at + n] != '\n')
        ++n;
    if (n < kPiece && at + n < file.size())
        return {at, n + 1, false}; // the line feed ends the piece and belongs to it
    return {at, n, n < kPiece};
}

// The words of one piece, cut to kMaxWord bytes, in order; a zero byte ends them.
inline std::vector<std::string> words_of(const std::string &piece) {
    std::vector<std::string> words;
    const std::string text = piece.substr(0, piece.find('\0'));
    const auto word_byte = [&text](std::size_t k) {
        return code_tables::is_word_byte(static_cast<unsigned char>(text[k]));
    };
    for (std::size_t i = 0; i < text.size();) {
        if (!word_byte(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && word_byte(j))
            ++j;
        words.push_back(text.substr(i, j - i < kMaxWord ? j - i : kMaxWord));
        i = j;
    }
    return words;
}

// ---- Counting -------------------------------------------------------------------------------

// A word of the listing's status 0: two bytes or more, or "I"; any other has 512.
inline int status_of(const std::string &word) {
    return word.size() >= 2 || word == "I" ? 0 : 512;
}

// The distinct words in order of first appearance and their counts, under limits.
class Counts {
  public:
    explicit Counts(const Limits &limits) : limits_(limits) {}

    // Counts one word; false (and nothing changed) when the limits refuse it.
    bool count(const std::string &word) {
        if (words_.size() >= limits_.distinct)
            return false;
        const auto found = slot_.find(word);
        if (found == slot_.end()) {
            slot_.emplace(word, words_.size());
            words_.push_back(word);
            counts_.push_back(1);
            return true;
        }
        if (counts_[found->second] >= limits_.frequency)
            return false;
        ++counts_[found->second];
        return true;
    }

    const std::vector<std::string> &words() const { return words_; }
    const std::vector<std::uint64_t> &counts() const { return counts_; }

  private:
    Limits limits_;
    std::vector<std::string> words_;
    std::vector<std::uint64_t> counts_;
    std::unordered_map<std::string, std::size_t> slot_; // word -> index in words_
};

// One row of a listing.
struct Row {
    std::string word;
    std::uint64_t freq;
    int status;
};

// The listing of the rows, numbered from 1, with the two closing line breaks.
inline std::string listing(const std::vector<Row> &rows) {
    std::string out = kHeader;
    for (std::size_t k = 0; k < rows.size(); ++k)
        out += std::to_string(k + 1) + ";\"" + rows[k].word + "\";" + std::to_string(rows[k].freq) +
               ";" + std::to_string(rows[k].status) + "\n";
    return out + "\n\n";
}

inline std::string listing(const Counts &counts) {
    std::vector<Row> rows;
    for (std::size_t k = 0; k < counts.words().size(); ++k)
        rows.push_back({counts.words()[k], counts.counts()[k], status_of(counts.words()[k])});
    return listing(rows);
}

// ---- The run --------------------------------------------------------------------------------

struct Outcome {
    std::string out, err;
    int exit_code = exit_code::success;
};

// What a program with these limits writes and returns for a readable file holding `file`.
inline Outcome run(const std::string &file, const Limits &limits) {
    Counts counts(limits);
    Outcome result;
    std::size_t at = 0;
    bool end_of_file = false; // the stream's end-of-file indicator
    while (!end_of_file) {    // set by the read of a short last piece: no message
        if (at == file.size()) {
            result.err = message::done; // a read that delivers nothing
            break;
        }
        const Piece piece = next_piece(file, at);
        end_of_file = piece.hit_end;
        at += piece.length;
        for (const std::string &word : words_of(file.substr(piece.begin, piece.length))) {
            if (!counts.count(word)) {
                result.err = message::word_refused;
                result.exit_code = exit_code::word_refused;
                return result;
            }
        }
    }
    result.out = listing(counts);
    return result;
}

// ---- lexomat-all's options ------------------------------------------------------------------

struct Dictionary {
    std::string letters; // "", "en", "ru" or "all"
    std::string table;   // "", "866", "1251", "-2" or "utf-8"
    std::string fold;    // "", "lower" or "upper"
    bool by_frequency = false;
};

// The well-formed UTF-8 sequence at text[at] (RFC 3629, table 3-7 of Unicode): its code point
// and length, or length 0 when the byte there starts none.
struct Character {
    unsigned code_point;
    std::size_t length;
};
inline Character utf8_at(const std::string &text, std::size_t at) {
    const auto byte = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    const unsigned b0 = byte(0);
    if (b0 < 0x80)
        return {b0, 1};
    // The length and the range of the second byte, by the first.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || at + length > text.size() || byte(1) < low || byte(1) > high)
        return {0, 0};
    unsigned code_point = b0 & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return {0, 0};
        code_point = code_point << 6 | (byte(k) & 0x3F);
    }
    return {code_point, length};
}

inline std::string utf8_of(unsigned code_point) {
    std::string out;
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else { // the letters here take two bytes
        out += static_cast<char>(0xC0 | code_point >> 6);
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

inline int code_table_number(const Dictionary &d) {
    return d.table == "866" ? 866 : d.table == "1251" ? 1251 : d.table == "-2" ? -2 : 0;
}

// A character (a byte, or in UTF-8 a code point) in the case asked for.
inline unsigned folded(unsigned c, const Dictionary &d) {
    if (d.fold.empty())
        return c;
    const bool lower = d.fold == "lower";
    if (c < 0x80 && code_tables::is_latin(static_cast<unsigned char>(c)))
        return lower ? (c | 0x20) : (c & ~0x20u);
    if (d.table == "utf-8") {
        if (lower)
            return c >= 0x410 && c <= 0x42F ? c + 0x20 : c == 0x401 ? 0x451 : c;
        return c >= 0x430 && c <= 0x44F ? c - 0x20 : c == 0x451 ? 0x401 : c;
    }
    if (c > 0xFF)
        return c;
    const auto byte = static_cast<unsigned char>(c);
    return lower ? code_tables::to_lower(byte, code_table_number(d))
                 : code_tables::to_upper(byte, code_table_number(d));
}

// A byte rule's word with its letters in the case asked for (in UTF-8, each Cyrillic letter
// that stands whole among its bytes).
inline std::string folded_bytes(const std::string &word, const Dictionary &d) {
    std::string out;
    for (std::size_t k = 0; k < word.size();) {
        const Character c = d.table == "utf-8" ? utf8_at(word, k) : Character{0, 0};
        if (c.length >= 2 && ((c.code_point >= 0x400 && c.code_point <= 0x45F))) {
            out += utf8_of(folded(c.code_point, d));
            k += c.length;
        } else {
            out += static_cast<char>(folded(static_cast<unsigned char>(word[k]), d));
            ++k;
        }
    }
    return out;
}

// Whether a character is a letter of --letters.
inline bool is_letter(unsigned c, const Dictionary &d) {
    const bool latin = c < 0x80 && code_tables::is_latin(static_cast<unsigned char>(c));
    bool cyrillic = false;
    if (d.table == "utf-8")
        cyrillic = (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
    else if (c <= 0xFF)
        cyrillic =
            code_tables::is_cyrillic_letter(static_cast<unsigned char>(c), code_table_number(d));
    return d.letters == "en" ? latin : d.letters == "ru" ? cyrillic : latin || cyrillic;
}

// A listed word and the characters it holds.
struct Word {
    std::string text;
    std::size_t characters;
};

// The words of a whole file under --letters, in order.
inline std::vector<Word> letter_words(const std::string &file, const Dictionary &d) {
    std::vector<Word> words;
    Word word{"", 0};
    bool in_word = false;
    for (std::size_t at = 0; at <= file.size();) {
        Character c{0, 1};
        if (at < file.size()) {
            c = d.table == "utf-8" ? utf8_at(file, at)
                                   : Character{static_cast<unsigned char>(file[at]), 1};
            if (c.length == 0)
                c = {0, 1}; // a byte of no well-formed sequence: no letter
        }
        const bool letter = at < file.size() && c.code_point != 0 && is_letter(c.code_point, d);
        if (letter && word.characters < kMaxWord) {
            const unsigned f = folded(c.code_point, d);
            word.text += d.table == "utf-8" ? utf8_of(f) : std::string(1, static_cast<char>(f));
            ++word.characters;
        }
        if (!letter && in_word) {
            words.push_back(word);
            word = {"", 0};
        }
        in_word = letter;
        at += c.length;
    }
    return words;
}

// Whether the end of the file is met by a read that delivers nothing (the closing message).
inline bool ends_at_a_read(const std::string &file) {
    std::size_t at = 0;
    while (at < file.size()) {
        const Piece piece = next_piece(file, at);
        if (piece.hit_end)
            return false;
        at += piece.length;
    }
    return true;
}

// What lexomat-all writes and returns with these options for readable files holding `files`.
inline Outcome run_all(const std::vector<std::string> &files, const Dictionary &d) {
    std::vector<Word> words;
    for (const std::string &file : files) {
        if (!d.letters.empty()) {
            for (const Word &w : letter_words(file, d))
                words.push_back(w);
            continue;
        }
        for (std::size_t at = 0; at < file.size();) {
            const Piece piece = next_piece(file, at);
            at += piece.length;
            for (const std::string &w : words_of(file.substr(piece.begin, piece.length))) {
                const std::string f = folded_bytes(w, d);
                words.push_back({f, f.size()});
            }
        }
    }
    Counts counts(unlimited());
    std::unordered_map<std::string, std::size_t> characters;
    for (const Word &w : words) {
        counts.count(w.text);
        characters[w.text] = w.characters;
    }
    std::vector<Row> rows;
    for (std::size_t k = 0; k < counts.words().size(); ++k) {
        const std::string &w = counts.words()[k];
        rows.push_back({w, counts.counts()[k], characters[w] >= 2 || w == "I" ? 0 : 512});
    }
    if (d.by_frequency)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row &a, const Row &b) { return a.freq > b.freq; });
    Outcome result;
    result.out = listing(rows);
    if (files.empty() || ends_at_a_read(files.back()))
        result.err = message::done;
    return result;
}

// The command-line options that say d.
inline std::vector<std::string> arguments_of(const Dictionary &d) {
    std::vector<std::string> args;
    if (!d.letters.empty())
        args.push_back("--letters=" + d.letters);
    if (!d.table.empty())
        args.push_back("--table=" + d.table);
    if (!d.fold.empty())
        args.push_back("--fold=" + d.fold);
    if (d.by_frequency)
        args.push_back("--sort=freq");
    return args;
}

} // namespace program_model

#endif // LEXOMAT_TESTS_PROGRAM_MODEL_H
