/* The calloc count and the report shared by failalloc.c and failalloc_wrap.c (see failalloc.h). */
#include "failalloc.h"

#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#endif

static unsigned long calls;    /* counted calls so far */
static unsigned long fail_nth; /* the call to fail; 0: none */
static int configured;         /* fail_nth has been read from the environment */

static unsigned long parse_count(const char *text) {
    if (text == NULL || *text == '\0')
        return 0;
    char *end = NULL;
    unsigned long value = strtoul(text, &end, 10);
    return *end == '\0' ? value : 0;
}

/* The program's first call comes before it starts a thread; later calls may come from several
 * threads at once, each counted once. */
int failalloc_count_call(void) {
    if (!configured) {
        fail_nth = parse_count(getenv("FAILALLOC_NTH"));
        configured = 1;
    }
    return __atomic_add_fetch(&calls, 1, __ATOMIC_SEQ_CST) == fail_nth;
}

#ifdef _WIN32
/* The C runtime's descriptors; asking for one that is not open must not end the process. */
static void ignore_invalid_parameter(const wchar_t *expression, const wchar_t *function,
                                     const wchar_t *file, unsigned int line, uintptr_t reserved) {
    (void)expression, (void)function, (void)file, (void)line, (void)reserved;
}

static int descriptor_is_open(int fd) {
    return _get_osfhandle(fd) != -1;
}
#else
static int descriptor_is_open(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}
#endif

int failalloc_open_descriptors(void) {
#ifdef _WIN32
    _invalid_parameter_handler previous = _set_invalid_parameter_handler(ignore_invalid_parameter);
#endif
    int open_descriptors = 0;
    for (int fd = 3; fd < 1024; ++fd)
        open_descriptors += descriptor_is_open(fd);
#ifdef _WIN32
    _set_invalid_parameter_handler(previous);
#endif
    return open_descriptors;
}

void failalloc_write_report(void) {
    const char *path = getenv("FAILALLOC_REPORT");
    if (path == NULL || *path == '\0')
        return;
    const int open_descriptors = failalloc_open_descriptors();
    FILE *report = fopen(path, "w");
    if (report == NULL)
        return;
    fprintf(report, "%lu\n%d\n", calls, open_descriptors);
    fclose(report);
}
