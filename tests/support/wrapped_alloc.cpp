// The wrappers of calloc and free (wrapped_alloc.h). A run may call them from several threads:
// each call is recorded under a lock.
#include "wrapped_alloc.h"

#include <mutex>

extern "C" void *__real_calloc(std::size_t nmemb, std::size_t size);
extern "C" void __real_free(void *ptr);

namespace wrapped_alloc {

Log state;

void start(bool fail_all, unsigned long fail_nth) {
    state = Log{};
    state.fail_all = fail_all;
    state.fail_nth = fail_nth;
    state.recording = true;
}

void stop() {
    state.fail_all = false;
    state.fail_nth = 0;
    state.recording = false;
}

int live_blocks() {
    int n = state.live_overflow ? kLogged : 0;
    for (void *block : state.live)
        n += block != nullptr;
    return n;
}

} // namespace wrapped_alloc

using wrapped_alloc::kLogged;
using wrapped_alloc::state;

namespace {
std::mutex &record_lock() {
    static std::mutex lock; // made at its first use, never destroyed before the last call
    return lock;
}
} // namespace

extern "C" void *__wrap_calloc(std::size_t nmemb, std::size_t size) {
    if (!state.recording)
        return __real_calloc(nmemb, size);
    std::lock_guard<std::mutex> guard(record_lock());
    const int call = state.callocs++;
    const bool fail = state.fail_all || static_cast<unsigned long>(call) + 1 == state.fail_nth;
    void *p = fail ? nullptr : __real_calloc(nmemb, size);
    if (call < kLogged) {
        state.nmemb[call] = nmemb;
        state.size[call] = size;
        state.given[call] = p;
    }
    if (p != nullptr) {
        bool kept = false;
        for (void *&slot : state.live)
            if (!kept && slot == nullptr)
                slot = p, kept = true;
        state.live_overflow = state.live_overflow || !kept;
    }
    return p;
}

extern "C" void __wrap_free(void *ptr) {
    if (state.recording) {
        std::lock_guard<std::mutex> guard(record_lock());
        if (state.frees < kLogged)
            state.freed[state.frees] = ptr;
        ++state.frees;
        for (void *&slot : state.live)
            if (ptr != nullptr && slot == ptr)
                slot = nullptr;
    }
    __real_free(ptr);
}
