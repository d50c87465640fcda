#include "word_counts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "listing.h"

namespace lexomat {
namespace {

// A hash's arithmetic wraps around by design; clang's integer checks are told so.
#if defined(__clang__)
#define LEXOMAT_HASH_WRAPS __attribute__((no_sanitize("integer")))
#else
#define LEXOMAT_HASH_WRAPS
#endif

// An entry's word is the key's when all their word bytes agree (bytes 0 to kWordKeep - 1).
inline bool same_word(const std::uint64_t *entry, const WordKey &key, std::uint64_t word_bits) {
    return ((entry[0] ^ key.unit[0]) | (entry[1] ^ key.unit[1]) | (entry[2] ^ key.unit[2]) |
            ((entry[3] ^ key.unit[3]) & word_bits)) == 0;
}

// Asks for the cache line at p, where the compiler can.
inline void prefetch(const void *p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The bytes from p to the first address at a multiple of m (a power of two), counted from the
// address: 0 when p stands at one.
inline std::size_t to_multiple(const void *p, std::size_t m) {
    const std::size_t past = reinterpret_cast<std::uintptr_t>(p) % m;
    return past == 0 ? 0 : m - past;
}

// Writes a zero into every page of a block fresh from calloc, so that no page is first mapped
// for a read and then copied on its first write: under threads that copy costs every core the
// process runs on a TLB flush. The writes are volatile, or the compiler would drop them as
// writes of what calloc has written.
inline void write_first(void *block, std::size_t size) {
    constexpr std::size_t kPage = 4096; // the smallest page of the targets
    if (size == 0)
        return;
    auto *bytes = static_cast<volatile unsigned char *>(block);
    bytes[0] = 0; // and then the first byte of every page that starts in the block
    for (std::size_t at = to_multiple(block, kPage); at < size; at += kPage)
        bytes[at] = 0;
}

constexpr std::size_t kLargePage = std::size_t{2} << 20; // of the targets that have them

// Where large pages may be asked for (Linux), a block of one or more starts at one; else a block
// starts at a multiple of its items' size.
inline std::size_t block_alignment(std::size_t size, std::size_t item) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    return size >= kLargePage ? kLargePage : item;
#else
    (void)size;
    return item;
#endif
}

// Asks the system for large pages under a block of one or more, which starts at one: a table
// that outgrows the caches is read at random, and with small pages nearly every read also
// misses the TLB.
inline void ask_large_pages(void *block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= kLargePage)
        (void)madvise(block, size / kLargePage * kLargePage, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// A zero-filled table block of `count` items of `size` bytes from calloc, at a multiple of the
// size (a power of two below the large page); *block is what calloc gave, for free. Where there
// are large pages, a block of one or more starts at one and asks for them, so that all of it can
// stand in them; the table never writes the room before the start. Null when memory ran out.
void *table_block(std::size_t count, std::size_t size, void **block) {
    *block = nullptr;
    if (count > (SIZE_MAX - kLargePage) / size)
        return nullptr;
    const std::size_t bytes = count * size, align = block_alignment(bytes, size);
    *block = std::calloc(bytes + align, 1);
    if (*block == nullptr)
        return nullptr;
    void *const start = static_cast<unsigned char *>(*block) + to_multiple(*block, align);
    ask_large_pages(start, bytes);
    return start;
}

// The bytes of a unit up to its highest byte that is not zero: 0 to 8.
inline int bytes_up_to_highest(std::uint64_t unit) {
#if defined(__GNUC__)
    return unit == 0 ? 0 : (71 - __builtin_clzll(unit)) / 8;
#else
    int bytes = 0;
    while (bytes < 8 && (unit >> 8 * bytes) != 0)
        ++bytes;
    return bytes;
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

LEXOMAT_HASH_WRAPS std::uint64_t WordCounts::own_hash(const WordKey &key) {
    std::uint64_t h = key.unit[0] * 0x9E3779B97F4A7C15u;
    h ^= key.unit[1] * 0xC2B2AE3D27D4EB4Fu;
    h ^= key.unit[2] * 0x165667B19E3779F9u;
    h ^= key.unit[3] * 0xD6E8FEB86659FD93u;
    h ^= h >> 29;
    return h * 0xBF58476D1CE4E5B9u;
}

void WordCounts::prefetch_entry(std::size_t n) const {
    prefetch(&entry(n));
}

LEXOMAT_HASH_WRAPS std::uint64_t WordCounts::share_hash(const WordKey &key) {
    std::uint64_t h = key.unit[0] * 0xD6E8FEB86659FD93u;
    h ^= key.unit[1] * 0x9E3779B97F4A7C15u;
    h ^= key.unit[2] * 0xBF58476D1CE4E5B9u;
    h ^= (key.unit[3] & kWordBits) * 0xC2B2AE3D27D4EB4Fu;
    h ^= h >> 31;
    return h * 0x94D049BB133111EBu;
}

std::uint64_t WordCounts::word_hash(std::size_t n) const {
    const Entry &e = entry(n);
    return share_hash({{e.unit[0], e.unit[1], e.unit[2], e.unit[3]}});
}

WordCounts::~WordCounts() {
    for (int c = 0; c < kChunks; ++c) {
        std::free(chunk_blocks_[c]);
        std::free(high_counts_[c]);
    }
    std::free(slot_block_);
}

WordKey WordCounts::key_at(std::size_t n) const {
    const Entry &e = entry(n);
    WordKey key = {{e.unit[0], e.unit[1], e.unit[2], e.unit[3] & kWordBits}};
    int length = 0;
    while (length < kWordKeep && key_byte(key, length) != 0)
        ++length;
    key.unit[3] |= static_cast<std::uint64_t>(length) << 56;
    return key;
}

std::uint64_t WordCounts::count_at(std::size_t n) const {
    std::size_t before = 0;
    const int c = chunk_of(n, &before);
    const std::uint64_t high = high_counts_[c] != nullptr ? high_counts_[c][n - before] : 0;
    return high * kLowCounts + (entry(n).unit[3] >> kCountShift);
}

// Adds more to entry n's count when its low bits cannot hold the sum: the carry goes to the
// array of high counts beside its chunk (made now, if it is not there).
bool WordCounts::carry(std::size_t n, std::uint64_t more) {
    std::uint64_t &unit = entry(n).unit[3];
    const std::uint64_t low = unit >> kCountShift;
    std::size_t before = 0;
    const int c = chunk_of(n, &before);
    if (high_counts_[c] == nullptr && !make_high_counts(c))
        return false;
    const std::uint64_t sum_low = low + more % kLowCounts; // below 2 * kLowCounts
    high_counts_[c][n - before] += more / kLowCounts + sum_low / kLowCounts;
    unit = (unit & kWordBits) | (sum_low % kLowCounts) << kCountShift;
    return true;
}

// Doubles the index (to 1 << kFirstIndexBits slots at first). A slot's home is the top bits of
// its tag, so the slots go over in their order, each near twice its old place, and no entry is
// read.
bool WordCounts::grow_slots() {
    // Slots past 2^32 would hold more words than an entry number names, and a size_t must
    // count them.
    constexpr int kMaxBits = 8 * sizeof(std::size_t) > 32 ? 32 : 8 * sizeof(std::size_t) - 1;
    const int bits = slots_ == nullptr ? kFirstIndexBits : index_bits_ + 1;
    if (bits > kMaxBits)
        return false;
    const std::size_t wanted = std::size_t{1} << bits;
    void *block = nullptr;
    auto *slots = static_cast<Slot *>(table_block(wanted, sizeof(Slot), &block));
    if (slots == nullptr)
        return false;
    write_first(slots, wanted * sizeof(Slot));
    const std::size_t old_count = slots_ != nullptr ? slot_count_ : 0;
    for (std::size_t k = 0; k < old_count; ++k) {
        const Slot slot = slots_[k];
        if (slot.entry == 0)
            continue;
        std::size_t i = static_cast<std::size_t>(slot.tag >> (32 - bits));
        while (slots[i].entry != 0)
            i = (i + 1) & (wanted - 1);
        slots[i] = slot;
    }
    std::free(slot_block_);
    slot_block_ = block;
    slots_ = slots;
    slot_count_ = wanted;
    index_bits_ = bits;
    return true;
}

// The array of chunk c's counts' high bits.
bool WordCounts::make_high_counts(int c) {
    const std::size_t entries = (std::size_t{1} << first_chunk_bits_) << c;
    high_counts_[c] = static_cast<std::uint64_t *>(std::calloc(entries, sizeof(std::uint64_t)));
    return high_counts_[c] != nullptr;
}

// Chunk c, empty.
bool WordCounts::make_chunk(int c) {
    // The entries start at a multiple of their size, so that none straddles two cache lines.
    const std::size_t entries = (std::size_t{1} << first_chunk_bits_) << c;
    void *const start = table_block(entries, sizeof(Entry), &chunk_blocks_[c]);
    chunks_[c] = static_cast<Entry *>(start);
    return start != nullptr;
}

// Stores the word as entry number size_, with count 0, taking a new chunk when the last is full.
bool WordCounts::add_entry(const WordKey &key) {
    std::size_t before = 0;
    const int c = chunk_of(size_, &before);
    if (c >= kChunks)
        return false; // the last chunk is full
    if (chunks_[c] == nullptr && !make_chunk(c))
        return false;
    Entry &e = chunks_[c][size_ - before];
    e = {{key.unit[0], key.unit[1], key.unit[2], key.unit[3] & kWordBits}};
    ++size_;
    return true;
}

// Counts the word at next_key(), n times. A small index is counted into at once. A larger one
// keeps the word in the ring of the words given: its home slot is fetched now, kEntryLag words
// later the entry of the first slot of its run with its tag, and kLag words later the word is
// counted, with both most likely in the cache by then.
template <bool kMarks> bool WordCounts::give_next(std::uint64_t n, unsigned char *first) {
    const std::size_t at = (first_given_ + given_count_) % kRing;
    Given &given = given_[at];
    // The table's own hash inline, a test's through its pointer.
    const std::uint64_t hash = hash_ == own_hash ? own_hash(given.key) : hash_(given.key);
    if (given_count_ == 0 && slot_count_ <= kDirectSlots) {
        if (slots_ != nullptr) { // most words are found in their home slot
            const Slot slot = slots_[home(hash)];
            if (slot.entry != 0 && slot.tag == static_cast<std::uint32_t>(hash >> 32)) {
                Entry &e = entry(slot.entry - 1);
                if (same_word(e.unit, given.key, kWordBits))
                    return add_count(e, slot.entry - 1, n);
            }
        }
        return count(given.key, hash, n, first);
    }
    if constexpr (kMarks)
        marks_[at] = first;
    given.hash = hash;
    given.count = n;
    given.entry = nullptr;
    ++given_count_;
    prefetch(&slots_[home(hash)]);
    if (given_count_ > kEntryLag) {
        // The entry fetched is that of the first slot of the word's run with its tag: a word
        // that linear probing put past its home is found there too.
        Given &soon = given_[(first_given_ + given_count_ - 1 - kEntryLag) % kRing];
        const auto tag = static_cast<std::uint32_t>(soon.hash >> 32);
        std::size_t i = home(soon.hash);
        while (slots_[i].entry != 0 && slots_[i].tag != tag)
            i = (i + 1) & (slot_count_ - 1);
        soon.home = slots_[i];
        if (soon.home.entry != 0) {
            soon.entry = &entry(soon.home.entry - 1);
            prefetch(soon.entry);
        }
    }
    if (given_count_ <= kLag)
        return true;
    Given &next = given_[first_given_];
    unsigned char *const mark = kMarks ? marks_[first_given_] : nullptr;
    if constexpr (kMarks)
        marks_[first_given_] = nullptr;
    first_given_ = (first_given_ + 1) % kRing;
    --given_count_;
    // The entry fetched is the word's when it holds the word and its slot the word's tag.
    if (next.entry != nullptr && next.home.tag == static_cast<std::uint32_t>(next.hash >> 32) &&
        same_word(next.entry->unit, next.key, kWordBits))
        return add_count(*next.entry, next.home.entry - 1, next.count);
    return count(next.key, next.hash, next.count, mark);
}

template bool WordCounts::give_next<false>(std::uint64_t, unsigned char *);
template bool WordCounts::give_next<true>(std::uint64_t, unsigned char *);

bool WordCounts::reserve(std::size_t words) {
    while (slots_ == nullptr || words > slot_count_ / 2)
        if (!grow_slots())
            return false;
    return true;
}

bool WordCounts::flush() {
    bool counted = true;
    for (; given_count_ > 0 && counted; --given_count_) {
        const Given &next = given_[first_given_];
        unsigned char *const mark = marks_[first_given_];
        first_given_ = (first_given_ + 1) % kRing;
        counted = count(next.key, next.hash, next.count, mark);
    }
    given_count_ = 0;
    for (unsigned char *&mark : marks_) // none left behind, by a failure either
        mark = nullptr;
    return counted;
}

bool WordCounts::merge(const WordCounts &other, std::size_t first, std::size_t last) {
    assert(&other != this && first <= last && last <= other.size_);
    for (std::size_t k = first; k < last; ++k) {
        next_key() = other.key_at(k);
        if (!give_next<false>(other.count_at(k), nullptr))
            return false;
    }
    return true;
}

bool WordCounts::merge_marking(const WordCounts &other, std::size_t n, unsigned char *first) {
    assert(&other != this && n < other.size_);
    next_key() = other.key_at(n);
    return give_next<true>(other.count_at(n), first);
}

bool WordCounts::append(const WordCounts &other, std::size_t n) {
    assert(&other != this && n < other.size_ && given_count_ == 0);
    if (size_ >= kMaxWords || !add_entry(other.key_at(n)))
        return false;
    return add_count(entry(size_ - 1), size_ - 1, other.count_at(n));
}

bool WordCounts::make_room(std::size_t words, bool high) {
    assert(given_count_ == 0 && words >= size_);
    if (words > kMaxWords)
        return false;
    if (words == size_)
        return true;
    std::size_t before = 0;
    const int last = chunk_of(words - 1, &before);
    if (last >= kChunks)
        return false;
    for (int c = 0; c <= last; ++c)
        if ((chunks_[c] == nullptr && !make_chunk(c)) ||
            (high && high_counts_[c] == nullptr && !make_high_counts(c)))
            return false;
    size_ = words;
    return true;
}

void WordCounts::put_entry(std::size_t n, const WordCounts &other, std::size_t k) {
    assert(n < size_ && k < other.size_);
    entry(n) = other.entry(k);
    std::size_t before = 0, other_before = 0;
    const int c = chunk_of(n, &before), other_c = other.chunk_of(k, &other_before);
    if (other.high_counts_[other_c] != nullptr) // made with the room when other has any
        high_counts_[c][n - before] = other.high_counts_[other_c][k - other_before];
}

bool WordCounts::has_high_counts() const {
    for (const std::uint64_t *high : high_counts_)
        if (high != nullptr)
            return true;
    return false;
}

// Puts the entries appended since the last lookup into the index, in their order.
bool WordCounts::index_rest() {
    for (; indexed_ < size_; ++indexed_) {
        if ((slots_ == nullptr || indexed_ + 1 > slot_count_ / 2) && !grow_slots())
            return false;
        const std::uint64_t hash = hash_(key_at(indexed_));
        std::size_t i = home(hash);
        while (slots_[i].entry != 0)
            i = (i + 1) & (slot_count_ - 1);
        slots_[i] = {static_cast<std::uint32_t>(hash >> 32),
                     static_cast<std::uint32_t>(indexed_ + 1)};
    }
    return true;
}

bool WordCounts::merge(const WordCounts &other) {
    if (!merge(other, 0, other.size_))
        return false;
    // The words other has not counted yet come after those it has.
    for (std::size_t k = 0; k < other.given_count_; ++k) {
        const Given &g = other.given_[(other.first_given_ + k) % kRing];
        next_key() = g.key;
        if (!give_next<false>(g.count, nullptr))
            return false;
    }
    return true;
}

// Adds n to the word's count, or stores the word with count n. A probe that met every slot
// finds the index full, which its growth at half full rules out: the word is refused rather
// than the probe going round for ever.
bool WordCounts::count(const WordKey &key, std::uint64_t hash, std::uint64_t n,
                       unsigned char *first) {
    // A word appended is not in the index yet, and its lookup ends here: the index takes it now.
    if (indexed_ != size_ && !index_rest())
        return false;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t i = 0;
    if (slots_ != nullptr) {
        std::size_t probes = 0;
        for (i = home(hash);; i = (i + 1) & (slot_count_ - 1)) {
            const Slot slot = slots_[i];
            if (slot.entry == 0)
                break;
            if (slot.tag == tag) {
                Entry &e = entry(slot.entry - 1);
                if (same_word(e.unit, key, kWordBits))
                    return add_count(e, slot.entry - 1, n);
            }
            if (++probes == slot_count_)
                return false;
        }
    }
    // A new word: the index stays at most half full (and is made for the first word).
    if (slots_ == nullptr || size_ + 1 > slot_count_ / 2) {
        if (!grow_slots())
            return false;
        for (i = home(hash); slots_[i].entry != 0;)
            i = (i + 1) & (slot_count_ - 1);
    }
    if (!add_entry(key))
        return false;
    if (first != nullptr)
        *first = 1;
    slots_[i] = {tag, static_cast<std::uint32_t>(size_)};
    indexed_ = size_;
    return add_count(entry(size_ - 1), size_ - 1, n);
}

template <typename At>
char *WordCounts::format_each(char *p, std::size_t first, std::size_t rows, At at,
                              const Spelling *spelling) {
    // The row's number in decimal, counted up in place from `first`: its digits end at
    // number_end.
    char number[20] = {};
    char *const number_end = number + sizeof number;
    char *number_start = number_end;
    std::uint64_t before = first;
    do {
        *--number_start = static_cast<char>('0' + before % 10);
        before /= 10;
    } while (before != 0);
    for (std::size_t row = 0; row < rows; ++row) {
        for (char *d = number_end - 1;; --d) { // adds one
            if (d < number_start) {
                number_start = d;
                *d = '1';
                break;
            }
            if (*d != '9') {
                ++*d;
                break;
            }
            *d = '0';
        }
        const auto digits = static_cast<std::size_t>(number_end - number_start);
        std::memcpy(p, number_start, digits);
        p += digits;
        *p++ = ';';
        *p++ = '"';
        const auto [table, n] = at(row);
        const Entry &e = table->entry(n);
        const WordKey word = {{e.unit[0], e.unit[1], e.unit[2], e.unit[3] & kWordBits}};
        if (spelling == nullptr) {
            // A word's bytes are never zero and its key is zero past its end: its units are
            // written whole while they are full, the last one up to its highest byte that is
            // not zero.
            for (const std::uint64_t unit : word.unit) {
                for (int k = 0; k < 8; ++k)
                    p[k] = static_cast<char>(unit >> 8 * k);
                if ((unit >> 56) == 0) {
                    p += bytes_up_to_highest(unit);
                    break;
                }
                p += 8;
            }
        } else {
            for (int k = 0; k < kWordKeep; ++k) {
                const unsigned char byte = key_byte(word, k);
                if (byte == 0)
                    break;
                const Spelled &spelled = (*spelling)[byte];
                std::memcpy(p, spelled.bytes, spelled.size);
                p += spelled.size;
            }
        }
        *p++ = '"';
        *p++ = ';';
        const std::uint64_t times = table->count_at(n);
        if (times < 10)
            *p++ = static_cast<char>('0' + times);
        else
            p = put_number(p, times);
        *p++ = ';';
        // The word's first two bytes, which its status is judged by.
        const unsigned char start[3] = {key_byte(word, 0), key_byte(word, 1), 0};
        const auto status = static_cast<std::uint64_t>(word_status(start));
        if (status < 10) // a word's: one digit, without put_number's divisions
            *p++ = static_cast<char>('0' + status);
        else
            p = put_number(p, status);
        *p++ = '\n';
    }
    return p;
}

char *WordCounts::format_rows(char *p, std::size_t first, std::size_t last,
                              const std::uint32_t *order, const Spelling *spelling) const {
    assert(first <= last && last <= size_);
    return format_each(
        p, first, last - first,
        [this, first, order](std::size_t k) {
            return std::pair<const WordCounts *, std::size_t>(
                this, order != nullptr ? order[first + k] : first + k);
        },
        spelling);
}

char *WordCounts::format_parted_rows(char *p, std::size_t first, std::size_t rows,
                                     const unsigned char *parts, const WordCounts *const *tables,
                                     std::size_t *next, const Spelling *spelling) {
    return format_each(
        p, first, rows,
        [parts, tables, next](std::size_t k) {
            const unsigned part = parts[k];
            return std::pair<const WordCounts *, std::size_t>(tables[part], next[part]++);
        },
        spelling);
}

bool WordCounts::write_rows(std::FILE *out, const std::uint32_t *order,
                            const Spelling *spelling) const {
    constexpr std::size_t kBuffer = 1 << 16, kRows = kBuffer / kRowBound;
    char buffer[kBuffer] = {};
    for (std::size_t first = 0; first < size_; first += kRows) {
        const std::size_t last = size_ - first < kRows ? size_ : first + kRows;
        const auto used =
            static_cast<std::size_t>(format_rows(buffer, first, last, order, spelling) - buffer);
        if (std::fwrite(buffer, 1, used, out) != used)
            return false;
    }
    return true;
}

} // namespace lexomat
