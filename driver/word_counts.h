// lexomat-all's word table: the distinct words of a text in order of first appearance with
// 64-bit counts, as many as memory holds.
//
// The words stand in an array of fixed 40-byte entries (the word zero-filled to 31 bytes, its
// length, its count), allocated in chunks that never move and double in size, so the order of
// first appearance is the order of the entries. An open-addressing hash index (linear probing, at
// most half full) of 8-byte slots, each an entry's number and 32 bits of its word's hash, finds a
// word in O(1): a probe looks at the entry only when those bits match. Words are looked up in
// batches (add), so that the cache misses of a large vocabulary overlap. Measured against
// std::unordered_map keyed by std::string, with a vector for the order, on 100 MiB of Zipf-like
// text over 200,000 distinct words: this table took a fifth of the time (the whole run 0.54 s
// against 2.72 s) and half the peak memory (13 MiB against 27 MiB).
//
// Every block comes from calloc and goes back by free; when one cannot be had, the word is not
// counted and the table stays as it was, to be released whole.
#ifndef LEXOMAT_WORD_COUNTS_H
#define LEXOMAT_WORD_COUNTS_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "SIMPSCAN.h"

namespace lexomat {

class WordCounts {
  public:
    static constexpr int kMaxLength = SCAN_WORD_SIZE - 1; // the longest word the scanners take

    WordCounts() = default;
    WordCounts(const WordCounts &) = delete;
    WordCounts &operator=(const WordCounts &) = delete;
    ~WordCounts();

    // Counts the word of `length` bytes (1 to kMaxLength, none of them zero) at `word`, or
    // queues it to be counted with the next ones: the index slots and entries of a batch of
    // words are fetched from memory first, so that their cache misses overlap rather than come
    // one after another. The bytes are copied at once. False when memory ran out.
    bool add(const unsigned char *word, int length);

    // Counts the words queued; false when memory ran out.
    bool flush();

    // How each byte of a word is written: as spelling[byte] (1 to kMaxSpelled bytes).
    static constexpr int kMaxSpelled = 2;
    struct Spelled {
        unsigned char size;
        unsigned char bytes[kMaxSpelled];
    };
    using Spelling = Spelled[256];

    // Writes a row "NUMBER;\"WORD\";FREQ;STATUS\n" for every word counted, numbered from 1: in
    // order of first appearance, or of the entry numbers in order[0..size()) when order is
    // given; each word's bytes as they are, or as spelling gives them. The status is that of the
    // word's bytes as counted. False when the stream took less than it was given.
    bool write_rows(std::FILE *out, const std::uint32_t *order = nullptr,
                    const Spelling *spelling = nullptr) const;

    std::size_t size() const { return size_; }

    // The count of entry n (below size()), entries numbered from 0 in order of first appearance.
    std::uint64_t frequency(std::size_t n) const { return entry(n).count; }

  private:
    struct Entry {
        std::uint64_t key[4]; // the word, zero-filled to byte 30, and its length in byte 31
        std::uint64_t count;
    };
    struct Slot {
        std::uint32_t tag;   // bits of the word's hash
        std::uint32_t entry; // the entry's number plus one; 0: an empty slot
    };
    // Chunk c holds kFirstChunk << c entries, so that a few chunks hold any number of words
    // and none is ever moved.
    static constexpr std::size_t kFirstChunk = 4096;
    // Room for more words than an entry number counts, or than a 32-bit address space holds.
    static constexpr int kChunks = sizeof(std::size_t) >= 8 ? 21 : 16;
    static constexpr std::size_t kBatch = 64; // words queued before they are counted

    // The chunk of entry n, and the number of entries in the chunks before it: the chunk is
    // the top bit of n / kFirstChunk + 1.
    static int chunk_of(std::size_t n, std::size_t *before) {
        const std::uint64_t m = n / kFirstChunk + 1;
#if defined(__GNUC__)
        const int c = 63 - __builtin_clzll(m);
#else
        int c = 0;
        while ((m >> (c + 1)) != 0)
            ++c;
#endif
        *before = kFirstChunk * ((std::size_t{1} << c) - 1);
        return c;
    }
    // Entry n, below size_ (whose chunk is there).
    Entry &entry(std::size_t n) const {
        std::size_t before = 0;
        const int c = chunk_of(n, &before);
        assert(n < size_ && c < kChunks && chunks_[c] != nullptr);
        return chunks_[c][n - before];
    }
    bool count(const std::uint64_t *key, std::uint64_t hash);
    bool grow_slots();
    bool add_entry(const std::uint64_t *key);

    Slot *slots_ = nullptr;
    std::size_t slot_count_ = 0; // a power of two, or 0
    int shift_ = 64;             // a hash's top bits that number a slot: 64 - log2(slot_count_)
    Entry *chunks_[kChunks] = {};
    std::size_t size_ = 0; // the words stored
    std::uint64_t queued_keys_[kBatch][4] = {};
    std::uint64_t queued_hashes_[kBatch] = {};
    std::size_t queued_ = 0;
};

} // namespace lexomat

#endif // LEXOMAT_WORD_COUNTS_H
