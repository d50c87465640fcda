/*
 * A C99 client of lexomat, which is also the suite's test of the headers and the library used
 * from C: counts the words of a line in a table, lists it, and tries the letter-only scanner and
 * a case conversion, checking every result on the way. The suite builds it against the build
 * tree and runs it with consumer.expected as its argument; .ci/install-check builds it against
 * an installed package (by tests/install/CMakeLists.txt, and with the pkg-config flags) and
 * compares what it prints with consumer.expected.
 *
 *   consumer [EXPECTED]   prints its report; with EXPECTED, the report must equal that file
 *                         byte for byte
 *
 * Exits with 0 when every check passes, else with 1 and a message on standard error.
 *
 * The headers are included both ways that the installed package offers. LEXOMAT_EXPECTED_VERSION
 * is the version of the package under test as its build or its package metadata gives it (a
 * string); the version macros must spell it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ruseng.h"
#include <lexomat/SIMPSCAN.h>
#include <lexomat/WSTR.h>
#include <lexomat/lexomat_version.h>

#ifndef LEXOMAT_EXPECTED_VERSION
#error "define LEXOMAT_EXPECTED_VERSION as the version of the package under test"
#endif
/* The numbers serve the preprocessor, as a program that needs a version would use them. */
#if LEXOMAT_VERSION_MAJOR < 1 || LEXOMAT_VERSION_MINOR < 0 || LEXOMAT_VERSION_PATCH < 0
#error "the version numbers are not numbers"
#endif

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "consumer: %s\n", what);
        ++failures;
    }
}

/* Up to size bytes of a stream from its start; returns the count read. */
static size_t read_from_start(FILE *stream, char *bytes, size_t size) {
    rewind(stream);
    return fread(bytes, 1, size, stream);
}

int main(int argc, char **argv) {
    static const unsigned char line[] = "the cat, the dog\n";
    static const char *const line_words[] = {"the", "cat", "", "the", "dog"};
    /* a Russian word in small letters of code page 1251, a space and the Latin letter x */
    static const unsigned char cyrillic[] = "\xef\xf0\xe8\xe2\xe5\xf2 x\n";
    static char report_bytes[4096], expected_bytes[4096];
    char numbers[32];
    WSTR *table = NULL;
    int count = 0;
    int pos = 0;
    int nwords = 0;
    unsigned char *word = NULL;
    short scan = SCAN_DONE;
    size_t size;
    /* The report is gathered in a binary stream, so that it can be compared as written. */
    FILE *report = tmpfile();

    if (report == NULL) {
        fprintf(stderr, "consumer: no temporary file\n");
        return 1;
    }
    check(sizeof(WSTR) == 36, "sizeof(WSTR) is not 36");
    snprintf(numbers, sizeof numbers, "%d.%d.%d", LEXOMAT_VERSION_MAJOR, LEXOMAT_VERSION_MINOR,
             LEXOMAT_VERSION_PATCH);
    check(strcmp(LEXOMAT_VERSION, LEXOMAT_EXPECTED_VERSION) == 0,
          "LEXOMAT_VERSION is not the version of the package");
    check(strcmp(numbers, LEXOMAT_VERSION) == 0,
          "LEXOMAT_VERSION_MAJOR, _MINOR and _PATCH do not spell LEXOMAT_VERSION");
    check(is_valid_symbol(0, line) == 't' && is_valid_symbol(3, line) == 0, "is_valid_symbol");
    if (icreate_WSTR(&table) != WSTR_DONE || table == NULL) {
        fprintf(stderr, "consumer: icreate_WSTR\n");
        return 1;
    }
    /* Every word, the empty one after the comma included, goes to the table. */
    while (nwords < 6 && (scan = sValid_Word_s(&word, line, &pos)) == SCAN_DONE) {
        check(nwords < 5 && strcmp((const char *)word, line_words[nwords]) == 0,
              "unexpected word from sValid_Word_s");
        check(ichecking_word_s(table, &count, word) == (word[0] == 0 ? WSTR_NO_WORD : WSTR_DONE),
              "unexpected status from ichecking_word_s");
        free(word);
        word = NULL;
        ++nwords;
    }
    check(nwords == 5, "not five words in the line");
    check(scan == SCAN_END && word == NULL && pos == 17,
          "the line does not end with SCAN_END at its line break");
    PrintTextOn_WSTR(table, report);
    fprintf(report, "count %d\n", count);
    check(idelete_WSTR(&table) == WSTR_DONE && table == NULL, "idelete_WSTR");

    /* Language 7 under code page 1251: the Cyrillic word, converted to capitals; "x" is no
     * letter there. */
    pos = 0;
    while (sValid_Word(&word, cyrillic, &pos, RUSENG_RUSSIAN, RUSENG_CP1251) == SCAN_DONE) {
        fprintf(report, "word");
        for (const unsigned char *c = word; *c != 0; ++c)
            fprintf(report, " %02X", (unsigned)cto_rusupper(*c, RUSENG_CP1251));
        fprintf(report, "\n");
        free(word);
    }

    size = read_from_start(report, report_bytes, sizeof report_bytes);
    fclose(report);
    fwrite(report_bytes, 1, size, stdout);
    if (argc > 1) {
        FILE *expected = fopen(argv[1], "rb");
        size_t expected_size = 0;
        if (expected != NULL) {
            expected_size = read_from_start(expected, expected_bytes, sizeof expected_bytes);
            fclose(expected);
        }
        check(expected != NULL, "the expected report cannot be read");
        check(expected_size == size && memcmp(expected_bytes, report_bytes, size) == 0,
              "the report differs from the expected one");
    }
    return failures == 0 ? 0 : 1;
}
