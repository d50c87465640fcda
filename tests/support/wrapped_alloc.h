// calloc and free of a test program linked with -Wl,--wrap=calloc -Wl,--wrap=free: every call
// of the code linked into the test (the library's, the run's, the test's own) passes through
// wrapped_alloc.cpp before reaching the real allocator, which records it and can make it fail.
// The wrappers record only between start() and stop(), and never allocate themselves. A block
// given while they record ends against an inaccessible page (guarded_bytes.h), so that a read
// or write even one byte past its end stops the test at once; it is zero-filled as calloc's,
// and aligned for any array of one type of its size.
#ifndef LEXOMAT_TESTS_WRAPPED_ALLOC_H
#define LEXOMAT_TESTS_WRAPPED_ALLOC_H

#include <cstddef>

namespace wrapped_alloc {

constexpr int kLogged = 64; // the calls logged one by one; later ones are counted only
constexpr int kLive = 1024; // the blocks live at once that are told apart; more are counted as
                            // that many

struct Log {
    bool fail_all = false;      // every calloc returns null
    unsigned long fail_nth = 0; // the calloc call that returns null, counted from 1; 0: none
    bool recording = false;
    int callocs = 0; // every calloc call, a failed one too
    std::size_t nmemb[kLogged] = {};
    std::size_t size[kLogged] = {};
    void *given[kLogged] = {};
    int frees = 0;
    void *freed[kLogged] = {};
    void *live[kLive] = {};     // the blocks given and not yet released
    bool live_overflow = false; // more blocks were live at once than `live` holds
};

extern Log state; // what the wrappers do and saw

// Clears the state and records from now on; with fail_all, every calloc fails; with fail_nth,
// that call alone.
void start(bool fail_all = false, unsigned long fail_nth = 0);
void stop();

// The blocks from calloc not released since start().
int live_blocks();

} // namespace wrapped_alloc

#endif // LEXOMAT_TESTS_WRAPPED_ALLOC_H
