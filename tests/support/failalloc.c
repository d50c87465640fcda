/*
 * failalloc as a library preloaded into lexomat (LD_PRELOAD): its calloc is the program's
 * calloc (see failalloc.h).
 *
 * Only the calls of the program's own code are counted and can fail: a call from the C library,
 * the dynamic loader or a sanitizer's runtime (such as AddressSanitizer's, which calls calloc
 * through the C library while a thread starts, before any code of the program runs in it) is
 * handed on uncounted. Every call that does not fail goes to the next calloc in the lookup order
 * (the C library's).
 * Looking that one up with dlsym may itself call calloc; such calls are served from a small
 * static buffer and are not counted. free is interposed too, only to keep blocks of that buffer
 * away from the C library.
 */
#define _GNU_SOURCE
#include "failalloc.h"

#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef void *(*calloc_fn)(size_t, size_t);

static calloc_fn real_calloc;
static int resolving; /* inside dlsym: serve calls from the static buffer */

static unsigned char early_pool[4096] __attribute__((aligned(16)));
static size_t early_used;

static void *early_calloc(size_t n, size_t size) {
    const size_t align = 16;
    if (size != 0 && n > SIZE_MAX / size)
        return NULL;
    size_t bytes = (n * size + align - 1) / align * align;
    if (bytes > sizeof early_pool - early_used)
        return NULL;
    void *block = early_pool + early_used;
    early_used += bytes;
    return block; /* static storage starts zero-filled and is never handed out twice */
}

typedef void (*free_fn)(void *);

static free_fn real_free;

/* Looks up the C library's calloc and free; calls made meanwhile are served early. */
static void resolve(void) {
    resolving = 1;
    void *symbol = dlsym(RTLD_NEXT, "calloc");
    memcpy(&real_calloc, &symbol, sizeof real_calloc);
    symbol = dlsym(RTLD_NEXT, "free");
    memcpy(&real_free, &symbol, sizeof real_free);
    resolving = 0;
}

/* Whether the code at address is in one of the system's libraries, by the name of the file it
 * was loaded from. */
static int in_system_library(const void *address) {
    static const char *const kLibraries[] = {"libc.so",    "ld-linux",  "libasan",
                                             "libubsan",   "libtsan",   "liblsan",
                                             "libpthread", "libstdc++", "libgcc_s"};
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == NULL)
        return 0;
    const char *name = strrchr(info.dli_fname, '/');
    name = name != NULL ? name + 1 : info.dli_fname;
    for (size_t k = 0; k < sizeof kLibraries / sizeof kLibraries[0]; ++k)
        if (strncmp(name, kLibraries[k], strlen(kLibraries[k])) == 0)
            return 1;
    return 0;
}

void *calloc(size_t n, size_t size) {
    if (real_calloc == NULL) {
        if (resolving)
            return early_calloc(n, size);
        resolve();
        if (real_calloc == NULL)
            return NULL;
    }
    if (in_system_library(__builtin_return_address(0)))
        return real_calloc(n, size);
    if (failalloc_count_call()) {
        errno = ENOMEM;
        return NULL;
    }
    return real_calloc(n, size);
}

/* A block from the static buffer must never reach the C library's free; a block freed while
 * the lookup is still running is left alone. */
void free(void *block) {
    const unsigned char *p = block;
    if (p >= early_pool && p < early_pool + sizeof early_pool)
        return;
    if (real_free == NULL) {
        if (resolving)
            return;
        resolve();
        if (real_free == NULL)
            return;
    }
    real_free(block);
}

__attribute__((destructor)) static void report_calls(void) {
    failalloc_write_report();
}
