/*
 * WSTR.h - the word frequency table.
 *
 * A table is one block of WSTR_CAPACITY entries that keeps distinct words in the order in which
 * they first arrive, each with its number, its frequency and a status. The caller owns the
 * handle (WSTR *) and the count of used entries (int), and passes both to every call.
 *
 * Every operation that can fail returns one of the status values below.
 * Usable from C (C99 and later) and from C++.
 */
#ifndef LEXOMAT_WSTR_H
#define LEXOMAT_WSTR_H

#include <stdio.h>

#include "lexomat_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fixed sizes: entries in a table, bytes in a word field (at most 29 characters and a zero). */
#define WSTR_CAPACITY 500
#define WSTR_WORD_SIZE 30

/* Status values. */
#define WSTR_DONE 0          /* done; from a comparison: the words are equal */
#define WSTR_FULL 2          /* the count of used entries is WSTR_CAPACITY or more */
#define WSTR_NO_WORD 5       /* no word given: null pointer or empty word */
#define WSTR_BAD_SLOT (-2)   /* slot number negative or not below the count of used entries */
#define WSTR_EMPTY_SLOT (-3) /* the slot holds no word */
#define WSTR_NO_MEMORY (-4)  /* the table could not be allocated */
#define WSTR_FREQ_LIMIT 6    /* the frequency would leave -32768..32767; nothing changed */
/* Comparisons also return -1 and 1: the slot's word orders before, after the given word. */

/* nStatus of an entry. */
#define WSTR_STATUS_WORD 0         /* a word of two or more characters, or the word "I" */
#define WSTR_STATUS_SHORT 512      /* any other one-character word (or an empty one) */
#define WSTR_STATUS_NO_WORD 0x7FFF /* a slot as made, or one used up by a null word */

/* One entry of the table (36 bytes). */
typedef struct WSTR {
    short nIndex;                        /* slot number counted from 1 */
    unsigned char sWord[WSTR_WORD_SIZE]; /* the word, zero-filled behind it */
    short nFreq;                         /* occurrences counted */
    short nStatus;                       /* one of the WSTR_STATUS_ values */
} WSTR;

/* Makes a table of WSTR_CAPACITY empty entries and stores it in *words.
 * 0, or WSTR_NO_MEMORY with *words untouched. */
LEXOMAT_API int icreate_WSTR(WSTR **words);

/* Releases the table in *words (a null handle is no error) and sets *words to null. 0 always. */
LEXOMAT_API int idelete_WSTR(WSTR **words);

/* Counts newstr when a used slot holds it, else appends it. Only the word's first 29
 * characters are looked at. 0 counted or appended; WSTR_FULL; WSTR_NO_WORD;
 * WSTR_FREQ_LIMIT when the word has already been counted 32767 times;
 * WSTR_BAD_SLOT for a negative count. */
LEXOMAT_API int ichecking_word_s(WSTR *words, int *iMax, const unsigned char *newstr);

/* Compares the word of slot i with sWord (its first 29 characters). 0 equal, -1 or 1 unequal;
 * WSTR_FULL, WSTR_BAD_SLOT, WSTR_EMPTY_SLOT. Changes nothing. */
LEXOMAT_API int icompare_words_s(const WSTR *words, const int *iMax, int i,
                                 const unsigned char *sWord);

/* Appends sWord (its first 29 characters; null uses up a slot without a word) at the slot
 * numbered by *iMax and raises *iMax by one. Does not look for the word first.
 * 0, WSTR_FULL, or WSTR_BAD_SLOT for a negative count. */
LEXOMAT_API int iadd_word(WSTR *words, int *iMax, const unsigned char *sWord);

/* Adds num to the frequency of slot i. 0; WSTR_FULL, WSTR_BAD_SLOT, WSTR_EMPTY_SLOT;
 * WSTR_FREQ_LIMIT when the sum would not fit a 16-bit frequency. */
LEXOMAT_API int iadd_freq(WSTR *words, const int *iMax, int i, short num);

/* Writes the listing on fstream: the header line, then "NUMBER;"WORD";FREQ;STATUS" for every
 * slot that holds a word, in slot order. Write errors are left to the caller to detect. */
LEXOMAT_API void PrintTextOn_WSTR(const WSTR *words, FILE *fstream);

/* Takes nothing, does nothing, returns 0. */
LEXOMAT_API int ienable_create_WSTR(void);

/* As ichecking_word_s and icompare_words_s; the language and code table are accepted and
 * have no effect on the result. */
LEXOMAT_API int ichecking_word(WSTR *words, int *iMax, const unsigned char *newstr, int ilanguage,
                               int iCode_Tab);
LEXOMAT_API int icompare_words(const WSTR *words, const int *iMax, int i,
                               const unsigned char *sWord, int ilanguage, int iCode_Tab);

#ifdef __cplusplus
}
#endif

#endif /* LEXOMAT_WSTR_H */
