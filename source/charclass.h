// Character classes used on the per-byte path of the scanners. Kept inline here so that the
// scanning loop and the exported character tests share one definition.
#ifndef LEXOMAT_CHARCLASS_H
#define LEXOMAT_CHARCLASS_H

namespace lexomat {

// A word character of the simple scanner: the hyphen-minus or any byte from 0x41 up.
// Returns the byte, or 0 for a separator.
inline unsigned char simple_word_char(unsigned char c) {
    return (c >= 0x41 || c == 0x2D) ? c : 0;
}

} // namespace lexomat

#endif // LEXOMAT_CHARCLASS_H
