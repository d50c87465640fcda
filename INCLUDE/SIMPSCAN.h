/*
 * SIMPSCAN.h - word scanners: cut a zero-terminated line into words, one word per call.
 *
 * Each call delivers a fresh word buffer of SCAN_WORD_SIZE zero-filled bytes that the caller
 * owns and releases with free(), also when the word in it is empty (the scanner met a separator
 * at once). A run of more than 29 word characters yields one word holding its first 29; the
 * rest of the run and the separator that ends it are consumed by the same call.
 * Usable from C (C99 and later) and from C++.
 */
#ifndef LEXOMAT_SIMPSCAN_H
#define LEXOMAT_SIMPSCAN_H

#include "lexomat_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SCAN_WORD_SIZE 30   /* bytes in a word buffer: at most 29 characters and a zero */
#define SCAN_LINE_BOUND 750 /* a position above this (or below 0) is the end of the line */

/* Status values of the scanners. */
#define SCAN_DONE 0         /* a word, possibly empty, was delivered in *str */
#define SCAN_END (-4)       /* no word left in the line; *str is null */
#define SCAN_NO_MEMORY (-5) /* no word buffer to be had; *str is null, *index untouched */

/* Delivers in *str the next word of main_str from position *index on, and advances *index past
 * the word and the one separator that ends it. Word characters are the hyphen-minus and every
 * byte from 0x41 up (see is_valid_symbol in ruseng.h). */
LEXOMAT_API short sValid_Word_s(unsigned char **str, const unsigned char *main_str, int *index);

/* As sValid_Word_s, with the letters of the language ilanguage in the code table iCode_Tab as
 * the word characters (see is_valid_alphabet in ruseng.h); every other byte separates. */
LEXOMAT_API short sValid_Word(unsigned char **str, const unsigned char *main_str, int *index,
                              int ilanguage, int iCode_Tab);

/* Moves the zero-terminated string OldStr (a block from malloc) into a fresh word buffer holding
 * its first 29 characters, releases OldStr and returns the buffer. Returns null, leaving OldStr
 * to the caller, when OldStr is null or empty or no buffer can be had. */
LEXOMAT_API unsigned char *sCopyToWord(unsigned char *OldStr);

#ifdef __cplusplus
}
#endif

#endif /* LEXOMAT_SIMPSCAN_H */
