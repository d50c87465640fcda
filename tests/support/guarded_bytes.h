// Bytes placed against an inaccessible page, so that reading one byte too far (past the end, or
// before the start) stops the test at once, with or without a memory checker.
#ifndef LEXOMAT_TESTS_GUARDED_BYTES_H
#define LEXOMAT_TESTS_GUARDED_BYTES_H

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lexomat_test {

// Pages of the system's own: reserved inaccessible, some made accessible, released as a whole.
namespace guard_pages {
#ifdef _WIN32
inline std::size_t page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}
inline unsigned char *reserve_inaccessible(std::size_t size) {
    return static_cast<unsigned char *>(
        VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
}
inline bool make_accessible(unsigned char *start, std::size_t size) {
    DWORD old = 0;
    return VirtualProtect(start, size, PAGE_READWRITE, &old) != 0;
}
inline void release(unsigned char *map, std::size_t) {
    VirtualFree(map, 0, MEM_RELEASE);
}
#else
inline std::size_t page_size() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
inline unsigned char *reserve_inaccessible(std::size_t size) {
    void *map = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return map == MAP_FAILED ? nullptr : static_cast<unsigned char *>(map);
}
inline bool make_accessible(unsigned char *start, std::size_t size) {
    return mprotect(start, size, PROT_READ | PROT_WRITE) == 0;
}
inline void release(unsigned char *map, std::size_t size) {
    munmap(map, size);
}
#endif
} // namespace guard_pages

// A copy of the given bytes between two inaccessible pages, against the one after it or the one
// before it.
class GuardedBytes {
  public:
    enum Side { kGuardAfter, kGuardBefore };

    GuardedBytes(const std::string &bytes, Side side) {
        using namespace guard_pages;
        const std::size_t page = page_size();
        const std::size_t pages = bytes.empty() ? 1 : (bytes.size() + page - 1) / page;
        size_ = (pages + 2) * page;
        map_ = reserve_inaccessible(size_);
        if (map_ == nullptr || !make_accessible(map_ + page, pages * page))
            std::abort();
        data_ = side == kGuardAfter ? map_ + (pages + 1) * page - bytes.size() : map_ + page;
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { guard_pages::release(map_, size_); }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    const unsigned char *data() const { return data_; }
    unsigned char *data() { return data_; }

  private:
    std::size_t size_ = 0;
    unsigned char *map_ = nullptr;
    unsigned char *data_ = nullptr;
};

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_GUARDED_BYTES_H
