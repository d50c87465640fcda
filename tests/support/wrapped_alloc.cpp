// The wrappers of calloc and free (wrapped_alloc.h). A run may call them from several threads:
// each call is recorded under a lock.
#include "wrapped_alloc.h"

#include "guarded_bytes.h"

#include <atomic>
#include <cstdint>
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
    int n = state.live_overflow ? kLive : 0;
    for (void *block : state.live)
        n += block != nullptr;
    return n;
}

} // namespace wrapped_alloc

using wrapped_alloc::kLogged;
using wrapped_alloc::state;

namespace {

// The guarded blocks given and not yet released: the block, and the pages it lies in.
struct GuardedBlock {
    void *block;
    unsigned char *map;
    std::size_t map_size;
};
constexpr int kGuarded = 1024;
GuardedBlock guarded[kGuarded];
// The guarded blocks not yet released: while there are none, a free takes no lock, so that the
// C runtime's own frees (the lock's own making among them) never wait for it.
std::atomic<int> guarded_live{0};

// A zero-filled block of nmemb * size bytes that ends against an inaccessible page; from the
// real calloc when the size overflows or every record is taken. It starts at a multiple of the
// largest power of two up to 16 that divides its size, which is the alignment of any array of
// one type that fills it, so that a byte block of odd size ends right at the page.
void *guarded_calloc(std::size_t nmemb, std::size_t size) {
    GuardedBlock *record = nullptr;
    for (GuardedBlock &g : guarded)
        if (record == nullptr && g.block == nullptr)
            record = &g;
    if (record == nullptr || (size != 0 && nmemb > SIZE_MAX / size))
        return __real_calloc(nmemb, size);
    using namespace lexomat_test::guard_pages;
    const std::size_t wanted = nmemb * size;
    std::size_t align = 16;
    while (align > 1 && wanted % align != 0)
        align /= 2;
    const std::size_t bytes = (wanted + align - 1) / align * align;
    const std::size_t page = page_size();
    const std::size_t pages = bytes == 0 ? 1 : (bytes + page - 1) / page;
    unsigned char *map = reserve_inaccessible((pages + 1) * page);
    if (map == nullptr)
        return __real_calloc(nmemb, size);
    if (!make_accessible(map, pages * page)) {
        release(map, (pages + 1) * page);
        return __real_calloc(nmemb, size);
    }
    *record = {map + pages * page - bytes, map, (pages + 1) * page};
    ++guarded_live;
    return record->block;
}

// Releases ptr if it is a guarded block; false if it is not one.
bool guarded_free(void *ptr) {
    for (GuardedBlock &g : guarded) {
        if (ptr != nullptr && g.block == ptr) {
            lexomat_test::guard_pages::release(g.map, g.map_size);
            g = {};
            --guarded_live;
            return true;
        }
    }
    return false;
}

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
    void *p = fail ? nullptr : guarded_calloc(nmemb, size);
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
    bool guarded_block = false;
    if (state.recording || guarded_live > 0) {
        std::lock_guard<std::mutex> guard(record_lock());
        if (state.recording) {
            if (state.frees < kLogged)
                state.freed[state.frees] = ptr;
            ++state.frees;
            for (void *&slot : state.live)
                if (ptr != nullptr && slot == ptr)
                    slot = nullptr;
        }
        guarded_block = guarded_free(ptr);
    }
    if (!guarded_block)
        __real_free(ptr);
}
