#include "word_counts.h"

#include <cstdlib>
#include <cstring>

#include "listing.h"

namespace lexomat {
namespace {

// A hash's arithmetic wraps around by design; clang's integer checks are told so.
#if defined(__clang__)
#define LEXOMAT_HASH_WRAPS __attribute__((no_sanitize("integer")))
#else
#define LEXOMAT_HASH_WRAPS
#endif

// The word as four 8-byte units: its bytes zero-filled behind, its length in byte 31.
inline void make_key(const unsigned char *word, int length, std::uint64_t *key) {
    unsigned char bytes[32] = {};
    std::memcpy(bytes, word, static_cast<std::size_t>(length));
    bytes[31] = static_cast<unsigned char>(length);
    std::memcpy(key, bytes, sizeof bytes);
}

LEXOMAT_HASH_WRAPS inline std::uint64_t hash_of(const std::uint64_t *key) {
    std::uint64_t h = key[0] * 0x9E3779B97F4A7C15u;
    h ^= key[1] * 0xC2B2AE3D27D4EB4Fu;
    h ^= key[2] * 0x165667B19E3779F9u;
    h ^= key[3] * 0xD6E8FEB86659FD93u;
    h ^= h >> 29;
    return h * 0xBF58476D1CE4E5B9u;
}

inline bool same_key(const std::uint64_t *a, const std::uint64_t *b) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

// Asks for the cache line at p, where the compiler can.
inline void prefetch(const void *p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Writes n in decimal at p; returns the end.
inline char *put_number(char *p, std::uint64_t n) {
    char digits[20];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (k > 0)
        *p++ = digits[--k];
    return p;
}

} // namespace

WordCounts::~WordCounts() {
    for (Entry *chunk : chunks_)
        std::free(chunk);
    std::free(slots_);
}

// Doubles the index (to 1024 slots at first) and puts every entry's slot into it again.
bool WordCounts::grow_slots() {
    const std::size_t wanted = slot_count_ == 0 ? 1024 : slot_count_ * 2;
    auto *slots = static_cast<Slot *>(std::calloc(wanted, sizeof(Slot)));
    if (slots == nullptr)
        return false;
    const int shift = shift_ - (slot_count_ == 0 ? 10 : 1);
    for (std::size_t n = 0; n < size_; ++n) {
        const std::uint64_t h = hash_of(entry(n).key);
        std::size_t i = static_cast<std::size_t>(h >> shift);
        while (slots[i].entry != 0)
            i = (i + 1) & (wanted - 1);
        slots[i] = {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(n + 1)};
    }
    std::free(slots_);
    slots_ = slots;
    slot_count_ = wanted;
    shift_ = shift;
    return true;
}

// Stores the word as entry number size_, taking a new chunk when the last is full.
bool WordCounts::add_entry(const std::uint64_t *key) {
    std::size_t before = 0;
    const int c = chunk_of(size_, &before);
    if (c >= kChunks)
        return false; // the last chunk is full
    if (chunks_[c] == nullptr) {
        chunks_[c] = static_cast<Entry *>(std::calloc(kFirstChunk << c, sizeof(Entry)));
        if (chunks_[c] == nullptr)
            return false;
    }
    Entry &e = chunks_[c][size_ - before];
    std::memcpy(e.key, key, sizeof e.key);
    e.count = 1;
    ++size_;
    return true;
}

bool WordCounts::add(const unsigned char *word, int length) {
    std::uint64_t *key = queued_keys_[queued_];
    make_key(word, length, key);
    const std::uint64_t hash = hash_of(key);
    queued_hashes_[queued_] = hash;
    if (slots_ != nullptr)
        prefetch(&slots_[static_cast<std::size_t>(hash >> shift_)]);
    return ++queued_ < kBatch || flush();
}

bool WordCounts::flush() {
    const std::size_t n = queued_;
    queued_ = 0;
    for (std::size_t k = 0; k < n && slots_ != nullptr; ++k) {
        const Slot slot = slots_[static_cast<std::size_t>(queued_hashes_[k] >> shift_)];
        if (slot.entry != 0)
            prefetch(&entry(slot.entry - 1));
    }
    for (std::size_t k = 0; k < n; ++k)
        if (!count(queued_keys_[k], queued_hashes_[k]))
            return false;
    return true;
}

bool WordCounts::count(const std::uint64_t *key, std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash);
    if (slots_ != nullptr) {
        for (std::size_t i = static_cast<std::size_t>(hash >> shift_);;
             i = (i + 1) & (slot_count_ - 1)) {
            const Slot slot = slots_[i];
            if (slot.entry == 0)
                break;
            if (slot.tag == tag) {
                Entry &e = entry(slot.entry - 1);
                if (same_key(e.key, key)) {
                    ++e.count;
                    return true;
                }
            }
        }
    }
    // A new word: the index stays at most half full, and entry numbers fit its 32 bits.
    if ((slots_ == nullptr || size_ + 1 > slot_count_ / 2) && !grow_slots())
        return false;
    if (size_ + 1 >= UINT32_MAX || !add_entry(key))
        return false;
    std::size_t i = static_cast<std::size_t>(hash >> shift_);
    while (slots_[i].entry != 0)
        i = (i + 1) & (slot_count_ - 1);
    slots_[i] = {tag, static_cast<std::uint32_t>(size_)};
    return true;
}

bool WordCounts::write_rows(std::FILE *out, const std::uint32_t *order,
                            const Spelling *spelling) const {
    // A row is at most 20 + 2 + 29 * kMaxSpelled + 2 + 20 + 5 bytes; the buffer is written out
    // when it may not hold the next.
    constexpr std::size_t kBuffer = 1 << 16, kRow = 49 + kMaxLength * kMaxSpelled;
    char buffer[kBuffer] = {};
    char *p = buffer;
    for (std::size_t n = 0; n < size_; ++n) {
        const Entry &e = entry(order != nullptr ? order[n] : n);
        const auto *word = reinterpret_cast<const unsigned char *>(e.key);
        const int length = word[31];
        p = put_number(p, n + 1);
        *p++ = ';';
        *p++ = '"';
        if (spelling == nullptr) {
            std::memcpy(p, word, static_cast<std::size_t>(length));
            p += length;
        } else {
            for (int k = 0; k < length; ++k) {
                const Spelled &spelled = (*spelling)[word[k]];
                std::memcpy(p, spelled.bytes, spelled.size);
                p += spelled.size;
            }
        }
        *p++ = '"';
        *p++ = ';';
        p = put_number(p, e.count);
        *p++ = ';';
        p = put_number(p, static_cast<std::uint64_t>(word_status(word))); // the key ends in zeros
        *p++ = '\n';
        if (static_cast<std::size_t>(p - buffer) > kBuffer - kRow) {
            const auto used = static_cast<std::size_t>(p - buffer);
            if (std::fwrite(buffer, 1, used, out) != used)
                return false;
            p = buffer;
        }
    }
    const auto used = static_cast<std::size_t>(p - buffer);
    return std::fwrite(buffer, 1, used, out) == used;
}

} // namespace lexomat
