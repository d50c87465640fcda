/*
 * ruseng.h - letter tests and case conversion for Russian and English text in 8-bit code tables.
 *
 * A test returns the byte itself for yes and 0 for no; no test accepts 0x00, so the result is a
 * truth value and the character at once. A conversion returns the letter of the other case, or
 * the byte unchanged. The answers depend on the byte and the numbers passed alone: no locale,
 * no state, no allocation.
 *
 * Code tables: RUSENG_CP866 (code page 866), RUSENG_CP1251 (code page 1251) and RUSENG_TABLE_M2
 * (-2). Any other number is accepted: no byte is then a Cyrillic letter, capital or small, and
 * the conversions return every byte unchanged.
 *
 * Languages: RUSENG_ENGLISH (the Latin letters A-Z, a-z only), RUSENG_RUSSIAN (the Cyrillic
 * letters of the code table only); any other number selects both.
 *
 * Usable from C (C99 and later) and from C++.
 */
#ifndef LEXOMAT_RUSENG_H
#define LEXOMAT_RUSENG_H

#include "lexomat_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RUSENG_CP866 866
#define RUSENG_CP1251 1251
#define RUSENG_TABLE_M2 (-2)

#define RUSENG_ENGLISH 1
#define RUSENG_RUSSIAN 7

/* The byte at position index of str if it is a word character of the simple scanner (the
 * hyphen-minus 0x2D or any byte from 0x41 up), else 0. */
LEXOMAT_API unsigned char is_valid_symbol(int index, const unsigned char *str);

/* cSymbol if it is a Latin letter (0x41-0x5A, 0x61-0x7A), else 0. */
LEXOMAT_API unsigned char cis_engalphabet(unsigned char cSymbol);

/* cSymbol if it is a Cyrillic letter of the code table, else 0.
 * 866: 0x80-0xAF, 0xE0-0xF1. 1251: 0xA8, 0xB8, 0xC0-0xFF. -2: 0xC0-0xFE. */
LEXOMAT_API unsigned char cis_rusalphabet(unsigned char cSymbol, int Code_Tab);

/* The byte at position index of str if it is a letter of the language in the code table,
 * else 0. Neither the pointer nor the position is checked. */
LEXOMAT_API unsigned char is_valid_alphabet(int index, const unsigned char *str, int ilanguage,
                                            int iCode_Tab);

/* cSymbol if it is a Cyrillic capital of the code table, else 0.
 * 866: 0x80-0x9F, 0xF0. 1251: 0xA8, 0xC0-0xDF. -2: 0xE0-0xFE. */
LEXOMAT_API unsigned char cis_rusupper(unsigned char cSymbol, int Code_Tab);

/* cSymbol if it is a Cyrillic small letter of the code table, else 0.
 * 866: 0xA0-0xAF, 0xE0-0xEF, 0xF1. 1251: 0xB8, 0xE0-0xFF. -2: 0xC0-0xDE. */
LEXOMAT_API unsigned char cis_ruslower(unsigned char cSymbol, int Code_Tab);

/* The capital of a Cyrillic small letter of the code table; any other byte unchanged. */
LEXOMAT_API unsigned char cto_rusupper(unsigned char cSymbol, int Code_Tab);

/* The small letter of a Cyrillic capital of the code table; any other byte unchanged. */
LEXOMAT_API unsigned char cto_ruslower(unsigned char cSymbol, int Code_Tab);

#ifdef __cplusplus
}
#endif

#endif /* LEXOMAT_RUSENG_H */
