/* Writes each of its arguments on a line of its own: shows the tests how a command line they
 * built reaches a program, quoting and all. */
#include <stdio.h>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        printf("%s\n", argv[i]);
    return 0;
}
