// lexomat-all's word rules: what a word is, and in which case it is counted. A rule cuts a block
// of a file where no word spans (cut, and shrink for a block without such a place) and gives
// the words of such a block to a WordCounts, or to anything that takes words as it does:
// next_key() and add_next() (count). Blocks cut so may be counted apart, in
// any order, into tables of their own: the words of the file are the words of its blocks.
//
// - ByteRule: lexomat's words (driver/program.h has its pieces), taken eight bytes at a time
//   (take_key), each folded when asked.
// - LetterRule: a word is a maximal run of the letters of a language (the letter tests of
//   charclass.h), in a code table or in UTF-8; every other byte separates, the zero byte too,
//   and a line's length does not matter. A word keeps its first kWordKeep letters.
//
// In UTF-8 a letter is A-Z, a-z, or one of the Cyrillic letters of code page 1251 (U+0410 to
// U+044F, U+0401, U+0451) written as its two bytes; it is counted as that code page's byte, so
// that the code page's letter tests and case pairs serve, and written back in UTF-8
// (kUtf8Spelling). Every other character separates words, and so does each byte that is not
// part of a well-formed sequence: an overlong form, a surrogate, a stray or missing
// continuation byte. The byte order mark is a character like any other, no letter.
#ifndef LEXOMAT_WORD_RULES_H
#define LEXOMAT_WORD_RULES_H

#include <cstddef>
#include <cstdint>

#include "charclass.h"
#include "program.h"
#include "word_counts.h"
#include "word_scan.h"

namespace lexomat {

// The word loops take the table's add into themselves, as one loop did before there were
// several rules: a call a word costs 10 % more instructions.
#if defined(__GNUC__)
#define LEXOMAT_WORD_LOOP __attribute__((flatten))
#else
#define LEXOMAT_WORD_LOOP
#endif

enum class Fold { kNone, kLower, kUpper };

// Every byte in the case asked for: a Latin letter, and a Cyrillic letter of the classes given
// (none when null); every other byte as it is.
struct CaseMap {
    unsigned char to[256];
};

inline CaseMap case_map(Fold fold, const ByteClasses *classes) {
    CaseMap map{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        map.to[b] = c;
        if (fold == Fold::kNone)
            continue;
        const unsigned char from = fold == Fold::kLower ? kCapital : kSmall;
        if (latin_letter(c) != 0 && ((c & 0x20) == 0) == (fold == Fold::kLower))
            map.to[b] = static_cast<unsigned char>(c ^ 0x20);
        else if (cyrillic(c, classes, from) != 0)
            map.to[b] = classes->partner[b];
    }
    return map;
}

// ---- UTF-8 and code page 1251 -------------------------------------------------------------------

// The code page 1251 byte of a Cyrillic letter by its code point, or 0 for any other.
constexpr unsigned char cp1251_of(unsigned code_point) {
    return code_point >= 0x410 && code_point <= 0x44F
               ? static_cast<unsigned char>(0xC0 + (code_point - 0x410))
           : code_point == 0x401 ? 0xA8
           : code_point == 0x451 ? 0xB8
                                 : 0;
}

// The Cyrillic letters all take two bytes in UTF-8, a lead byte 0xD0 or 0xD1 and a continuation
// byte: kCp1251OfPair[lead - 0xD0][second] is the letter's byte in code page 1251, or 0 where the
// pair is no such letter.
struct PairTable {
    unsigned char of[2][256];
};
constexpr PairTable derive_pairs() {
    PairTable table{};
    for (unsigned lead = 0xD0; lead <= 0xD1; ++lead)
        for (unsigned second = 0x80; second <= 0xBF; ++second)
            table.of[lead - 0xD0][second] = cp1251_of((lead & 0x1F) << 6 | (second & 0x3F));
    return table;
}
inline constexpr PairTable kCp1251OfPair = derive_pairs();

// The code page 1251 byte of the letter that starts at p when it is a Cyrillic letter in UTF-8
// (p[1], before end, its second byte), else 0.
inline unsigned char cyrillic_pair(const unsigned char *p, const unsigned char *end) {
    return (p[0] == 0xD0 || p[0] == 0xD1) && end - p >= 2 ? kCp1251OfPair.of[p[0] - 0xD0][p[1]] : 0;
}

// How the words counted in code page 1251 are written in UTF-8: a byte below 0x80 as itself, a
// Cyrillic letter as its two bytes (the only other bytes a word holds).
constexpr WordCounts::Spelled spelled_in_utf8(unsigned b) {
    unsigned code_point = b;
    for (unsigned c = 0x400; c <= 0x45F && b >= 0x80; ++c)
        if (cp1251_of(c) == b)
            code_point = c;
    if (code_point < 0x80)
        return {1, {static_cast<unsigned char>(code_point), 0}};
    return {2,
            {static_cast<unsigned char>(0xC0 | code_point >> 6),
             static_cast<unsigned char>(0x80 | (code_point & 0x3F))}};
}
struct Utf8Spelling {
    WordCounts::Spelling of;
};
constexpr Utf8Spelling derive_spelling() {
    Utf8Spelling spelling{};
    for (unsigned b = 0; b < 256; ++b)
        spelling.of[b] = spelled_in_utf8(b);
    return spelling;
}
inline constexpr Utf8Spelling kUtf8Spelling = derive_spelling();

// ---- The rules ----------------------------------------------------------------------------------

// lexomat's words, in pieces (driver/program.h), each in the case asked for before it is counted:
// its Latin letters, and the Cyrillic letters of the code table (code page 1251's letters
// written in UTF-8 when utf8).
class ByteRule {
  public:
    ByteRule(Fold fold, const ByteClasses *classes, bool utf8)
        : folds_(fold != Fold::kNone), utf8_(utf8), map_(case_map(fold, classes)) {}

    std::size_t cut(const unsigned char *block, std::size_t size) const {
        return byte_rule_cut(block, size);
    }
    // Never called: a full block holds whole pieces.
    std::size_t shrink(const unsigned char *, std::size_t size) const { return size; }

    // False when memory ran out. The block has kScanSlack readable bytes behind its size
    // (for_each_piece).
    template <typename Words>
    bool count(unsigned char *block, std::size_t size, Words &words) const {
        return folds_ ? count_pieces<true>(block, size, words)
                      : count_pieces<false>(block, size, words);
    }

  private:
    template <bool Folds, typename Words>
    bool count_pieces(unsigned char *block, std::size_t size, Words &words) const {
        return for_each_piece(block, size, [&](const unsigned char *line) {
                   return count_line<Folds>(line, words) ? kGoOn : Ending{kNoMemory, kIoOrMemory};
               }).message == nullptr;
    }

    // Each word's key is made where the table takes it (next_key), and folded there.
    template <bool Folds, typename Words>
    LEXOMAT_WORD_LOOP bool count_line(const unsigned char *line, Words &words) const {
        for (const unsigned char *p = line; *p != 0;) {
            WordKey &key = words.next_key();
            p = take_key(p, &key);
            if (key_length(key) == 0)
                continue;
            if (Folds)
                fold(key);
            if (!words.add_next())
                return false;
        }
        return true;
    }

    void fold(WordKey &key) const {
        const int length = key_length(key);
        unsigned char word[kWordKeep];
        for (int k = 0; k < length; ++k)
            word[k] = key_byte(key, k);
        key = key_of(fold(word, length), length);
    }

    unsigned char *fold(unsigned char *word, int length) const {
        for (int k = 0; k < length; ++k) {
            if (!utf8_ || word[k] < 0x80) {
                word[k] = map_.to[word[k]];
                continue;
            }
            const unsigned char letter = cyrillic_pair(word + k, word + length);
            if (letter != 0) {
                const WordCounts::Spelled &spelled = kUtf8Spelling.of[map_.to[letter]];
                word[k] = spelled.bytes[0];
                word[++k] = spelled.bytes[1];
            }
        }
        return word;
    }

    bool folds_, utf8_;
    CaseMap map_;
};

// Maximal runs of the letters of a language (RUSENG_ENGLISH, RUSENG_RUSSIAN, or any other number
// for both) in a code table's classes (none when null), or in UTF-8 with code page 1251's, each
// in the case asked for.
class LetterRule {
  public:
    LetterRule(int language, const ByteClasses *classes, Fold fold, bool utf8) : utf8_(utf8) {
        const CaseMap map = case_map(fold, classes);
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            letter_[b] = language_letter(c, language, classes) != 0 ? map.to[b] : 0;
        }
    }

    // After the last byte that ends every word; 0 when there is none.
    std::size_t cut(const unsigned char *block, std::size_t size) const {
        std::size_t p = size;
        while (p > 0 && !ends_words(block, p, size))
            --p;
        return p;
    }

    // For a block that cut finds no place in, which is one run of letters from its start: the
    // bytes that still decide its word, its first kWordKeep letters and a lead byte at its end
    // (moved behind them); the letters between are dropped, as the word drops them.
    std::size_t shrink(unsigned char *block, std::size_t size) const {
        const unsigned char *const end = block + size;
        const unsigned char *p = block;
        for (int letters = 0; letters < kWordKeep && p < end; ++letters)
            p += width(p, end);
        auto kept = static_cast<std::size_t>(p - block);
        if (utf8_ && kept < size && (block[size - 1] == 0xD0 || block[size - 1] == 0xD1))
            block[kept++] = block[size - 1];
        return kept;
    }

    // False when memory ran out.
    template <typename Words>
    bool count(unsigned char *block, std::size_t size, Words &words) const {
        return utf8_ ? count_as<true>(block, block + size, words)
                     : count_as<false>(block, block + size, words);
    }

    bool utf8() const { return utf8_; }

  private:
    // The letter at p (before end), in the case asked for, or 0 for a separator; *width its
    // bytes.
    template <bool Utf8>
    unsigned char letter(const unsigned char *p, const unsigned char *end, int *width) const {
        *width = 1;
        if (!Utf8 || *p < 0x80)
            return letter_[*p];
        const unsigned char c = letter_[cyrillic_pair(p, end)];
        if (c != 0)
            *width = 2;
        return c;
    }

    int width(const unsigned char *p, const unsigned char *end) const {
        int w = 1;
        if (utf8_)
            letter<true>(p, end, &w);
        return w;
    }

    // Whether no word spans the place between block[p - 1] and block[p] (p from 1 to size):
    // the byte before it belongs to no letter, and is not the lead byte of one that may follow.
    bool ends_words(const unsigned char *block, std::size_t p, std::size_t size) const {
        const unsigned char b = block[p - 1];
        if (!utf8_ || b < 0x80)
            return letter_[b] == 0;
        if (b == 0xD0 || b == 0xD1) // a letter's lead byte when the next byte completes it
            return p < size && letter_[cyrillic_pair(block + p - 1, block + size)] == 0;
        // A continuation byte ends a letter when a lead byte before it makes one with it.
        return p < 2 || letter_[cyrillic_pair(block + p - 2, block + p)] == 0;
    }

    // Each word's key is made where the table takes it (next_key), its units gathered in a
    // register.
    template <bool Utf8, typename Words>
    LEXOMAT_WORD_LOOP bool count_as(const unsigned char *p, const unsigned char *end,
                                    Words &words) const {
        while (p < end) {
            int w = 1;
            unsigned char c = letter<Utf8>(p, end, &w);
            if (c == 0) {
                p += w;
                continue;
            }
            WordKey &key = words.next_key();
            key.unit[1] = key.unit[2] = key.unit[3] = 0;
            std::uint64_t unit = 0; // the bytes of unit length / 8 so far
            int length = 0;
            do {
                if (length < kWordKeep) {
                    unit |= std::uint64_t{c} << 8 * (length % 8);
                    if (++length % 8 == 0) {
                        key.unit[length / 8 - 1] = unit;
                        unit = 0;
                    }
                }
                p += w;
            } while (p < end && (c = letter<Utf8>(p, end, &w)) != 0);
            key.unit[length / 8] = unit;
            put_key_length(key, length);
            if (!words.add_next())
                return false;
            p += p < end ? w : 0; // the separator that ended the word
        }
        return true;
    }

    bool utf8_;
    unsigned char letter_[256]; // each byte's letter in the case asked for, or 0
};

} // namespace lexomat

#endif // LEXOMAT_WORD_RULES_H
