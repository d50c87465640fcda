// A word rule in the shape the block engine (block_engine.h) counts with: where a text may be
// cut into blocks that are counted apart, and how one block is counted. The byte rule of
// lexomat and lexomat-all is here; other rules implement the same interface.
#ifndef LEXOMAT_BLOCK_RULE_H
#define LEXOMAT_BLOCK_RULE_H

#include <cstddef>
#include <cstring>

#include "SIMPSCAN.h"
#include "charclass.h"
#include "word_counts.h"
#include "word_scan.h"

namespace lexomat {

class WordRule {
  public:
    virtual ~WordRule() = default;

    // The length of the longest prefix of the `size` bytes read so far (from a point where no
    // word spans) that ends where no word spans either: the text before it and the text after
    // it hold the same words counted apart as counted together. 0 when there is none yet.
    virtual std::size_t cut(const unsigned char *bytes, std::size_t size) const = 0;

    // Counts the words of the block of `size` bytes at `begin` (which starts and ends where no
    // word spans) into `words`; the block and the byte behind it may be written to. False
    // when memory ran out.
    virtual bool count(unsigned char *begin, std::size_t size, WordCounts &words) const = 0;
};

// The byte rule: the text in the pieces that fgets with a buffer of SCAN_LINE_BOUND bytes would
// deliver (a piece ends after a line feed, after SCAN_LINE_BOUND - 1 bytes, or at the end of the
// file); a zero byte ends what counts of its piece; a word is a run of the scanner's word bytes,
// its first kWordKeep counting.
class ByteRule final : public WordRule {
  public:
    static constexpr std::size_t kMaxPiece = SCAN_LINE_BOUND - 1;

    // Just after the last line feed, or as many whole pieces past it as there are: where the
    // pieces of that line restart.
    std::size_t cut(const unsigned char *bytes, std::size_t size) const override {
        std::size_t line = size;
        while (line > 0 && bytes[line - 1] != '\n')
            --line;
        return line + (size - line) / kMaxPiece * kMaxPiece;
    }

    // Each piece zero-terminated where it stands (the byte behind it put back afterwards).
    bool count(unsigned char *begin, std::size_t size, WordCounts &words) const override {
        unsigned char *const end = begin + size;
        for (unsigned char *piece = begin; piece < end;) {
            const std::size_t left = static_cast<std::size_t>(end - piece);
            const std::size_t look = left < kMaxPiece ? left : kMaxPiece;
            void *const feed = std::memchr(piece, '\n', look);
            unsigned char *const stop =
                feed != nullptr ? static_cast<unsigned char *>(feed) + 1 : piece + look;
            const unsigned char kept = *stop;
            *stop = 0;
            for (const unsigned char *p = piece; *p != 0;) {
                const unsigned char *const word = p;
                int length = 0;
                p = take_word(p, &length, simple_word_char);
                if (length != 0 && !words.add(word, length)) {
                    *stop = kept;
                    return false;
                }
            }
            *stop = kept;
            piece = stop;
        }
        return true;
    }
};

} // namespace lexomat

#endif // LEXOMAT_BLOCK_RULE_H
