// The fuzzers' model of how the program reads and counts, written from its rules: a file read in
// pieces as fgets reads it with a 750-byte buffer, and a word table of the distinct words in
// order of first appearance with their counts.
#ifndef LEXOMAT_FUZZ_WORD_MODEL_H
#define LEXOMAT_FUZZ_WORD_MODEL_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace word_model {

constexpr std::size_t kPiece = 749; // the longest piece: a 750-byte buffer less its zero end
constexpr std::size_t kDistinct = 500;
constexpr int kMaxCount = 32767;

struct Piece {
    std::size_t length; // the bytes from the start given on
    bool hit_end;       // the read ran into the end of the file (no line feed, short piece)
};

// The piece that a read from byte `at` (below size) delivers: it ends after a line feed, after
// kPiece bytes, or at the end of the file.
inline Piece next_piece(const unsigned char *data, std::size_t size, std::size_t at) {
    std::size_t n = 0;
    while (n < kPiece && at + n < size && data[at + n] != '\n')
        ++n;
    if (n < kPiece && at + n < size)
        return {n + 1, false}; // the line feed ends the piece and belongs to it
    return {n, n < kPiece};
}

// A word of the listing's status 0: two bytes or more, or "I"; any other one-byte word has 512.
inline bool is_full_word(const std::string &word) {
    return word.size() >= 2 || word == "I";
}

// The distinct words in order of first appearance and their counts.
class WordCounts {
  public:
    enum Result { kCounted, kFull, kAtLimit };

    // Counts one word, or refuses it and changes nothing: once 500 distinct words are stored
    // every word is refused, a known one too; a word counted 32767 times already is refused.
    Result count(const std::string &word) {
        if (words_.size() == kDistinct)
            return kFull;
        const auto found = slot_.find(word);
        if (found == slot_.end()) {
            slot_.emplace(word, words_.size());
            words_.push_back(word);
            counts_.push_back(1);
            return kCounted;
        }
        if (counts_[found->second] == kMaxCount)
            return kAtLimit;
        ++counts_[found->second];
        return kCounted;
    }

    const std::vector<std::string> &words() const { return words_; }
    const std::vector<int> &counts() const { return counts_; }

  private:
    std::vector<std::string> words_;
    std::vector<int> counts_;
    std::map<std::string, std::size_t> slot_; // word -> index in words_
};

} // namespace word_model

#endif // LEXOMAT_FUZZ_WORD_MODEL_H
