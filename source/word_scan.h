// The scanners' word loop, without the word buffer: the library's scanners copy the word it
// finds into their buffer, and lexomat-all counts it where it stands in the line.
#ifndef LEXOMAT_WORD_SCAN_H
#define LEXOMAT_WORD_SCAN_H

#include "SIMPSCAN.h"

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

} // namespace lexomat

#endif // LEXOMAT_WORD_SCAN_H
