// The scanners' word loop, without the word buffer: the library's scanners copy the word it
// finds into their buffer, and lexomat-all counts it where it stands in the line. Two forms: a
// byte at a time for any character test and any line (the library's scanners, whose caller's
// line may end at its zero byte), and for the simple scanner's characters eight bytes at a time,
// for a line that has kScanSlack readable bytes behind its zero byte (lexomat-all's pieces).
#ifndef LEXOMAT_WORD_SCAN_H
#define LEXOMAT_WORD_SCAN_H

#include <cstdint>

#include "SIMPSCAN.h"
#include "charclass.h"

namespace lexomat {

constexpr int kWordKeep = SCAN_WORD_SIZE - 1; // the bytes of a word that count

// Takes the word at p in a zero-terminated line: *length is set to the bytes of it that count
// (its first kWordKeep; 0 when p is at a separator), and the result is where the next word
// starts, past the rest of a longer run and the one separator that ends the word. A zero byte
// is neither a word character nor consumed. word_char(byte) returns the byte when it belongs to
// a word, else 0 (always 0 for the zero byte); keep(k, byte) is given each byte that counts,
// k from 0 on, as the loop reads it.
template <typename WordChar, typename Keep>
inline const unsigned char *take_word(const unsigned char *p, int *length, WordChar word_char,
                                      Keep keep) {
    const unsigned char *const start = p;
    for (unsigned char c; p - start < kWordKeep && (c = word_char(*p)) != 0; ++p)
        keep(static_cast<int>(p - start), c);
    *length = static_cast<int>(p - start);
    if (*length == kWordKeep)
        while (word_char(*p) != 0)
            ++p;
    if (*p != 0)
        ++p;
    return p;
}

// The same, for a caller that reads the word where it stands.
template <typename WordChar>
inline const unsigned char *take_word(const unsigned char *p, int *length, WordChar word_char) {
    return take_word(p, length, word_char, [](int, unsigned char) {});
}

// The bytes a line given to take_key must have readable behind its zero byte: a read of eight
// bytes starts at most at that zero byte.
constexpr int kScanSlack = 7;

// A word as four 8-byte units: its first kWordKeep bytes, zero-filled to byte 30, and its length
// in byte 31; byte k of unit j is byte 8j + k of the word (bits 8k to 8k + 7, whatever the
// machine's byte order), so equal words have equal units on every machine.
struct WordKey {
    std::uint64_t unit[4];
};
static_assert(kWordKeep < 31, "a word's bytes end before the length byte");

// The eight bytes at p as a unit, p[k] in bits 8k to 8k + 7. Compilers make this one load,
// byte-reversed on a big-endian machine.
inline std::uint64_t load_unit(const unsigned char *p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
           std::uint64_t{p[3]} << 24 | std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 |
           std::uint64_t{p[6]} << 48 | std::uint64_t{p[7]} << 56;
}

// The number of the first byte whose bit 7 is set in a nonzero marks(), 0 to 7.
inline int first_marked(std::uint64_t marks) {
#if defined(__GNUC__)
    return __builtin_ctzll(marks) / 8;
#else
    int k = 0;
    while ((marks >> (8 * k + 7) & 1) == 0)
        ++k;
    return k;
#endif
}

// The word at p, as take_word with simple_word_char takes it, in *key (its length in
// key->unit[3]'s top byte); returns where the next word starts. The line needs kScanSlack
// readable bytes behind its zero byte.
inline const unsigned char *take_key(const unsigned char *p, WordKey *key) {
    std::uint64_t *const unit = key->unit;
    unit[1] = unit[2] = unit[3] = 0;
    int n = 0; // the word bytes in the units before unit n / 8
    std::uint64_t v = 0, stops = 0;
    for (;;) {
        v = load_unit(p + n);
        stops = simple_separators(v);
        if (stops != 0 || n == 24)
            break;
        unit[n / 8] = v;
        n += 8;
    }
    // The word's bytes in unit n / 8; a mask of them: the bits below the first mark's byte.
    const int here = stops != 0 ? first_marked(stops) : 8;
    const std::uint64_t below = stops != 0 ? ((stops & (~stops + 1)) >> 7) - 1 : ~std::uint64_t{0};
    const unsigned char *end = p + n + here;
    int length = n + here;
    if (length < kWordKeep) {
        unit[n / 8] = v & below;
    } else { // the kWordKeep bytes that count; the rest of the run is passed over
        unit[3] = v & ((std::uint64_t{1} << 8 * (kWordKeep - 24)) - 1);
        length = kWordKeep;
        while (stops == 0) {
            stops = simple_separators(load_unit(end));
            end += stops != 0 ? first_marked(stops) : 8;
        }
    }
    unit[3] |= static_cast<std::uint64_t>(length) << 56;
    return *end != 0 ? end + 1 : end;
}

// The length of a key's word.
inline int key_length(const WordKey &key) {
    return static_cast<int>(key.unit[3] >> 56);
}

// Puts the length of a key's word, once, in a key made zero.
inline void put_key_length(WordKey &key, int length) {
    key.unit[3] |= static_cast<std::uint64_t>(length) << 56;
}

// The key of the word of `length` bytes (0 to kWordKeep) at word.
inline WordKey key_of(const unsigned char *word, int length) {
    WordKey key = {};
    for (int k = 0; k < length; ++k)
        key.unit[k / 8] |= std::uint64_t{word[k]} << 8 * (k % 8);
    put_key_length(key, length);
    return key;
}

// Byte k of a key's word.
inline unsigned char key_byte(const WordKey &key, int k) {
    return static_cast<unsigned char>(key.unit[k / 8] >> 8 * (k % 8));
}

} // namespace lexomat

#endif // LEXOMAT_WORD_SCAN_H
