/*
 * failalloc linked into a test-only build of lexomat with -Wl,--wrap=calloc: every calloc call
 * of the program's own code comes here first (see failalloc.h). Calls the C library makes
 * before this file's constructor has run are not counted, so that the first counted call is
 * the program's own, as with the preloaded library; a thread library linked in calls calloc
 * past this wrapper (tests/CMakeLists.txt).
 */
#include "failalloc.h"

#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

void *__real_calloc(size_t n, size_t size);
void *__wrap_calloc(size_t n, size_t size);

static int started;

__attribute__((constructor)) static void start_counting(void) {
    started = 1;
    atexit(failalloc_write_report);
}

void *__wrap_calloc(size_t n, size_t size) {
    if (started && failalloc_count_call()) {
        errno = ENOMEM;
        return NULL;
    }
    return __real_calloc(n, size);
}
