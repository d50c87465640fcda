/*
 * c_api_test.c - the library used from a C99 program: make a table, cut a line into words,
 * count them, write the listing and release everything. Returns 0 when every result is as
 * expected, else 1 with a message on stderr.
 */
#include "SIMPSCAN.h"
#include "WSTR.h"
#include "ruseng.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

/* Only counts the mismatch and returns, so one run can report several; main turns the count into
   the exit code. */
static void fail(const char *what) {
    fprintf(stderr, "c_api_test: %s\n", what);
    ++failures;
}

int main(void) {
    static const char expected[] = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n"
                                   "1;\"the\";2;0\n"
                                   "2;\"cat\";1;0\n"
                                   "3;\"dog\";1;0\n";
    /* The third word is empty: the comma that ends "cat" is consumed with it, so the next call
       starts on the space and takes no letters. */
    static const char *const expected_words[] = {"the", "cat", "", "the", "dog"};
    unsigned char line[750] = "the cat, the dog\n";
    WSTR *wordchain = NULL;
    int iMax = 0;
    int index = 0;
    int nwords = 0;
    unsigned char *str = NULL;
    short status;
    char out[256];
    size_t got;
    FILE *f;

    if (sizeof(WSTR) != 36)
        fail("sizeof(WSTR) is not 36");
    if (is_valid_symbol(0, line) != 't' || is_valid_symbol(3, line) != 0)
        fail("is_valid_symbol");
    if (icreate_WSTR(&wordchain) != 0 || wordchain == NULL) {
        fail("icreate_WSTR");
        return 1;
    }

    /* Each successful call hands over a fresh buffer, which the loop must free, and moves index
       past the word and one separator. */
    while ((status = sValid_Word_s(&str, line, &index)) == 0) {
        int counted;
        if (nwords >= 5 || strcmp((const char *)str, expected_words[nwords]) != 0)
            fail("unexpected word from sValid_Word_s");
        counted = ichecking_word_s(wordchain, &iMax, str);
        /* An empty word is refused with 5 and leaves the table and iMax unchanged. */
        if (counted != (str[0] == 0 ? 5 : 0))
            fail("unexpected status from ichecking_word_s");
        free(str);
        str = NULL;
        ++nwords;
    }
    /* Scanning "dog" consumes the line break at 16, so the last call finds the zero byte at 17 and
       leaves index there. */
    if (status != -4 || str != NULL || index != 17)
        fail("the line does not end with -4 at its line break");
    if (nwords != 5)
        fail("not five words in the line");
    if (iMax != 3)
        fail("the table does not hold three words");

    f = tmpfile();
    if (f == NULL) {
        fail("tmpfile");
    } else {
        PrintTextOn_WSTR(wordchain, f);
        /* C requires repositioning between writing and reading the same stream. */
        rewind(f);
        got = fread(out, 1, sizeof out, f);
        /* The length is compared first, without the terminator of expected, so memcmp stays within
           both arrays. */
        if (got != sizeof expected - 1 || memcmp(out, expected, got) != 0)
            fail("the listing differs from the expected bytes");
        fclose(f);
    }

    if (idelete_WSTR(&wordchain) != 0 || wordchain != NULL)
        fail("idelete_WSTR");
    return failures == 0 ? 0 : 1;
}
