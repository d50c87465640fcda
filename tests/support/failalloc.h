/*
 * Makes one calloc call of a lexomat run fail, for the whole-program tests. Two front ends share
 * this counting: failalloc.c, a library preloaded into the shipped program (LD_PRELOAD), and
 * failalloc_wrap.c, linked into a test-only build of the program with -Wl,--wrap=calloc where
 * preloading is lacking (Windows, static builds).
 *
 *   FAILALLOC_NTH=k       the k-th calloc call of the program's own code returns null with
 *                         errno ENOMEM (counted from 1, over all its threads; 0, unset or not a
 *                         number: no call fails)
 *   FAILALLOC_REPORT=path at exit, the number of calloc calls made is written to path, as a
 *                         decimal number and a line break, and on a second line the number of
 *                         file descriptors above 2 still open (a stream left open shows there)
 *
 * A test first runs the program with FAILALLOC_REPORT to learn how many calls it makes, then
 * runs it again with FAILALLOC_NTH set to the call it wants to fail.
 */
#ifndef LEXOMAT_TESTS_FAILALLOC_H
#define LEXOMAT_TESTS_FAILALLOC_H

/* Counts one calloc call; nonzero when it is the one to fail. */
int failalloc_count_call(void);

/* The file descriptors above 2 open now. */
int failalloc_open_descriptors(void);

/* Writes the report to FAILALLOC_REPORT, if set; made to run at exit. */
void failalloc_write_report(void);

#endif
