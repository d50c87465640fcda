/*
 * failalloc - an LD_PRELOAD library that makes one calloc call of a process fail.
 *
 *   FAILALLOC_NTH=k       the k-th calloc call of the process returns null with errno ENOMEM
 *                         (counted from 1; 0, unset or not a number: no call fails)
 *   FAILALLOC_REPORT=path at exit, the number of calloc calls made is written to path, as a
 *                         decimal number and a line break, and on a second line the number of
 *                         file descriptors above 2 still open (a stream left open shows there)
 *
 * A test first runs a program with FAILALLOC_REPORT to learn how many calls it makes, then
 * runs it again with FAILALLOC_NTH set to the call it wants to fail.
 *
 * Every other call goes to the next calloc in the lookup order (the C library's). Looking that
 * one up with dlsym may itself call calloc; such calls are served from a small static buffer
 * and are not counted. free is interposed too, only to keep blocks of that buffer away from
 * the C library.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void *(*calloc_fn)(size_t, size_t);

static calloc_fn real_calloc;
static int resolving;          /* inside dlsym: serve calls from the static buffer */
static unsigned long calls;    /* counted calls so far */
static unsigned long fail_nth; /* the call to fail; 0: none */
static int configured;         /* fail_nth has been read from the environment */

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

static unsigned long parse_count(const char *text) {
    if (text == NULL || *text == '\0')
        return 0;
    char *end = NULL;
    unsigned long value = strtoul(text, &end, 10);
    return *end == '\0' ? value : 0;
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

void *calloc(size_t n, size_t size) {
    if (real_calloc == NULL) {
        if (resolving)
            return early_calloc(n, size);
        resolve();
        if (real_calloc == NULL)
            return NULL;
    }
    if (!configured) {
        fail_nth = parse_count(getenv("FAILALLOC_NTH"));
        configured = 1;
    }
    ++calls;
    if (calls == fail_nth) {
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
    const char *path = getenv("FAILALLOC_REPORT");
    if (path == NULL || *path == '\0')
        return;
    int open_descriptors = 0;
    for (int fd = 3; fd < 1024; ++fd)
        open_descriptors += fcntl(fd, F_GETFD) != -1;
    char text[64];
    int length = snprintf(text, sizeof text, "%lu\n%d\n", calls, open_descriptors);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, text, (size_t)length);
    (void)written;
    close(fd);
}
