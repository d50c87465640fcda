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
// a word, else 0 (always 0 for the zero byte).
template <typename WordChar>
inline const unsigned char *take_word(const unsigned char *p, int *length, WordChar word_char) {
    const unsigned char *const start = p;
    while (p - start < kWordKeep && word_char(*p) != 0)
        ++p;
    *length = static_cast<int>(p - start);
    if (*length == kWordKeep)
        while (word_char(*p) != 0)
            ++p;
    if (*p != 0)
        ++p;
    return p;
}

} // namespace lexomat

#endif // LEXOMAT_WORD_SCAN_H
