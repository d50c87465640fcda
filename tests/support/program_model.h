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
#ifndef LEXOMAT_TESTS_PROGRAM_MODEL_H
#define LEXOMAT_TESTS_PROGRAM_MODEL_H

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

} // namespace program_model

#endif // LEXOMAT_TESTS_PROGRAM_MODEL_H
