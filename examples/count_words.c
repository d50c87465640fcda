/*
 * count_words: counts the words of a file with the library and prints the listing, as lexomat
 * does: the same words, the same standard output.
 *
 *     count_words FILE
 *
 * Exit codes: 0 done, 1 wrong command line, 2 the file cannot be read or no memory for a word,
 * 3 no memory for the table, 4 the table refused a word (it holds 500 distinct words already).
 */
#include <stdio.h>
#include <stdlib.h>

#include "SIMPSCAN.h"
#include "WSTR.h"

/* Counts every word of in into the table; returns the exit code (0 when all were counted). */
static int count_file(FILE *in, const char *name, WSTR *table, int *count) {
    /* At most 749 bytes of a line and its zero byte; fgets cuts a longer line into pieces. */
    static unsigned char line[SCAN_LINE_BOUND];

    while (fgets((char *)line, sizeof line, in) != NULL) {
        unsigned char *word;
        int pos = 0;
        short scanned;
        while ((scanned = sValid_Word_s(&word, line, &pos)) == SCAN_DONE) {
            /* An empty word stands for a separator; it is released like any other. */
            int status = word[0] != 0 ? ichecking_word_s(table, count, word) : WSTR_DONE;
            free(word);
            if (status != WSTR_DONE) {
                fprintf(stderr, "count_words: the table refused a word (status %d)%s\n", status,
                        status == WSTR_FULL ? ": more than 500 distinct words" : "");
                return 4;
            }
        }
        if (scanned == SCAN_NO_MEMORY) {
            fputs("count_words: no memory for a word\n", stderr);
            return 2;
        }
    }
    if (ferror(in)) {
        perror(name);
        return 2;
    }
    return 0;
}

int main(int argc, char **argv) {
    FILE *in;
    WSTR *table = NULL;
    int count = 0;
    int status;

    if (argc != 2) {
        fputs("usage: count_words FILE\n", stderr);
        return 1;
    }
    /* Binary mode: the words are bytes, whatever the platform makes of text. */
    in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 2;
    }
    if (icreate_WSTR(&table) != WSTR_DONE) {
        fputs("count_words: no memory for the table\n", stderr);
        fclose(in);
        return 3;
    }
    status = count_file(in, argv[1], table, &count);
    fclose(in);
    if (status == 0) {
        PrintTextOn_WSTR(table, stdout);
        fputs("\n\n", stdout); /* lexomat's two closing line breaks */
        if (fflush(stdout) != 0 || ferror(stdout)) {
            fputs("count_words: cannot write the listing\n", stderr);
            status = 2;
        }
    }
    idelete_WSTR(&table);
    return status;
}
