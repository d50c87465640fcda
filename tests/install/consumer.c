/*
 * A client of an installed lexomat: counts the words of a line in a table, lists it, and tries
 * the letter-only scanner and a case conversion. Built against the CMake package by
 * tests/install/CMakeLists.txt and with the pkg-config flags by .ci/install-check; both runs
 * must print consumer.expected.
 *
 * The headers are included both ways that the installed package offers.
 */
#include <stdio.h>
#include <stdlib.h>

#include "ruseng.h"
#include <lexomat/SIMPSCAN.h>
#include <lexomat/WSTR.h>

int main(void) {
    static const unsigned char line[] = "the cat, the dog\n";
    /* a Russian word in small letters of code page 1251, a space and the Latin letter x */
    static const unsigned char cyrillic[] = "\xef\xf0\xe8\xe2\xe5\xf2 x\n";
    WSTR *table = NULL;
    int count = 0;
    int pos = 0;
    unsigned char *word = NULL;
    short scan;

    if (icreate_WSTR(&table) != WSTR_DONE)
        return 1;
    while ((scan = sValid_Word_s(&word, line, &pos)) == SCAN_DONE) {
        if (word[0] != 0 && ichecking_word_s(table, &count, word) != WSTR_DONE) {
            free(word);
            idelete_WSTR(&table);
            return 2;
        }
        free(word);
    }
    if (scan != SCAN_END)
        return 3;
    PrintTextOn_WSTR(table, stdout);
    printf("count %d\n", count);
    idelete_WSTR(&table);

    /* Language 7 under code page 1251: the Cyrillic word, converted to capitals; "x" is no
     * letter there. */
    pos = 0;
    while (sValid_Word(&word, cyrillic, &pos, RUSENG_RUSSIAN, RUSENG_CP1251) == SCAN_DONE) {
        printf("word");
        for (const unsigned char *c = word; *c != 0; ++c)
            printf(" %02X", (unsigned)cto_rusupper(*c, RUSENG_CP1251));
        printf("\n");
        free(word);
    }
    return 0;
}
