/*
 * upper1251: prints every letter-only word of a code page 1251 text in capitals, one per line.
 *
 *     upper1251 FILE
 *
 * Words are runs of Latin and Cyrillic letters; everything else separates them.
 */
#include <stdio.h>
#include <stdlib.h>

#include "SIMPSCAN.h"
#include "ruseng.h"

/* Both alphabets: any language number other than English and Russian. */
#define BOTH_LANGUAGES 0

static unsigned char to_capital(unsigned char c) {
    if (cis_engalphabet(c) && c >= 'a')
        return (unsigned char)(c - ('a' - 'A'));
    return cto_rusupper(c, RUSENG_CP1251);
}

int main(int argc, char **argv) {
    static unsigned char line[SCAN_LINE_BOUND];
    FILE *in;
    int status = 0;

    if (argc != 2) {
        fputs("usage: upper1251 FILE\n", stderr);
        return 1;
    }
    in = fopen(argv[1], "r");
    if (in == NULL) {
        perror(argv[1]);
        return 1;
    }
    while (status == 0 && fgets((char *)line, sizeof line, in) != NULL) {
        unsigned char *word;
        int pos = 0;
        short result;
        while ((result = sValid_Word(&word, line, &pos, BOTH_LANGUAGES, RUSENG_CP1251)) ==
               SCAN_DONE) {
            unsigned char *c;
            if (word[0] != 0) {
                for (c = word; *c != 0; ++c)
                    *c = to_capital(*c);
                puts((const char *)word);
            }
            free(word);
        }
        if (result == SCAN_NO_MEMORY) {
            fputs("upper1251: out of memory\n", stderr);
            status = 1;
        }
    }
    if (ferror(in)) {
        perror(argv[1]);
        status = 1;
    }
    fclose(in);
    if (fflush(stdout) != 0 || ferror(stdout))
        status = 1;
    return status;
}
