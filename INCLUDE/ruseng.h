/*
 * ruseng.h - character tests for Russian and English text in 8-bit code tables.
 *
 * A test returns the byte itself for yes and 0 for no; no test accepts 0x00.
 * Usable from C (C99 and later) and from C++.
 */
#ifndef LEXOMAT_RUSENG_H
#define LEXOMAT_RUSENG_H

#ifdef __cplusplus
extern "C" {
#endif

/* The byte at position index of str if it is a word character of the simple scanner (the
 * hyphen-minus 0x2D or any byte from 0x41 up), else 0. */
unsigned char is_valid_symbol(int index, const unsigned char *str);

#ifdef __cplusplus
}
#endif

#endif /* LEXOMAT_RUSENG_H */
