// lexomat-all's word table: the distinct words of a text in order of first appearance with
// 64-bit counts, as many as memory holds.
//
// The words stand in an array of fixed 32-byte entries, in chunks that never move and double in
// size, so the order of first appearance is the order of the entries. An entry holds the word
// zero-filled to 29 bytes (its bytes are never zero, so the first zero ends it) and the low 24
// bits of its count in its last three bytes; a count's higher bits wait in an array beside the
// chunk, made only when a word of the chunk is counted 2^24 times. An entry never straddles two
// cache lines. An open-addressing hash index (linear probing, at most half full) of 8-byte slots,
// each an entry's number and the top 32 bits of its word's hash, finds a word in O(1): a probe
// looks at the entry only when those bits match. A slot's home is the top bits of the hash, so
// the index doubles from the slots alone, in one pass in slot order, without reading an entry.
// Once the index is larger than the caches hold, words are counted a few dozen words after they
// are given (add), so that the cache misses of their slots and then of their entries overlap
// rather than come one after another.
//
// Every block comes from calloc and goes back by free; when one cannot be had, the word is not
// counted and the table stays whole, to be released.
#ifndef LEXOMAT_WORD_COUNTS_H
#define LEXOMAT_WORD_COUNTS_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "word_scan.h"

namespace lexomat {

class WordCounts {
  public:
    static constexpr int kMaxLength = kWordKeep; // the longest word the scanners take
    // The most distinct words: the index of at most 2^32 slots stays at most half full.
    static constexpr std::uint64_t kMaxWords = std::uint64_t{1} << 31;
    static constexpr int kFirstChunkBits = 12;

    // A hash of a key. The index takes its top bits: the home slot, and the tag a probe
    // compares before it looks at an entry.
    using Hash = std::uint64_t (*)(const WordKey &key);
    static std::uint64_t own_hash(const WordKey &key);

    // How a table is made: the program takes the defaults, a test may choose a hash (to make
    // words share a home and a tag) and a small first chunk (so that a few words fill chunks).
    struct Make {
        Hash hash = own_hash;
        int first_chunk_bits = kFirstChunkBits; // the first chunk's entries: 1 << bits
    };

    WordCounts() = default;
    explicit WordCounts(const Make &make)
        : hash_(make.hash), first_chunk_bits_(make.first_chunk_bits) {}
    WordCounts(const WordCounts &) = delete;
    WordCounts &operator=(const WordCounts &) = delete;
    ~WordCounts();

    // Counts the word of the key (a word of 1 to kMaxLength bytes), now or with the words that
    // follow it (then its bytes are kept). False when memory ran out.
    bool add(const WordKey &key) {
        next_key() = key;
        return add_next();
    }
    bool add(const unsigned char *word, int length) { return add(key_of(word, length)); }

    // Where the next word's key may be written, by a scanner that makes it there, so that it
    // is not copied again; add_next() then counts it as add would. Until then the table keeps
    // no other word there.
    WordKey &next_key() { return given_[(first_given_ + given_count_) % kRing].key; }
    bool add_next() { return give_next<false>(1, nullptr); }

    // Adds every word of other, in other's order, with its count; false when memory ran out
    // (the words before stay counted).
    bool merge(const WordCounts &other);

    // The same for other's entries first to last - 1 alone, each with its count in other.
    bool merge(const WordCounts &other, std::size_t first, std::size_t last);

    // Adds other's entry n with its count, as merge does, and sets *first to 1 if the word is
    // new to this table, when it is counted (by flush at the latest); add_marking does the same
    // for the word at next_key(), counted once. Until that flush the table takes its words these
    // ways alone.
    bool merge_marking(const WordCounts &other, std::size_t n, unsigned char *first);
    bool add_marking(unsigned char *first) { return give_next<true>(1, first); }

    // Adds other's entry n with its count as a new word, without looking for it: for a word
    // the table is known not to hold, with no word given and not counted. The index takes the
    // words appended when the table next looks a word up. False when memory ran out or the
    // table holds kMaxWords words.
    bool append(const WordCounts &other, std::size_t n);

    // Makes room for `words` words in all, as many entries as words past size() that put_entry
    // then fills, each once, and several threads at once, each entry its own; with high, room
    // for counts past the entry's low bits too (for other tables that have them). The words are
    // then counted (size() is `words`); the index takes them when the table next looks a word
    // up. For a table with no word given and not counted; false when memory ran out or the
    // table would hold more than kMaxWords words (the room made stays for the table to release).
    bool make_room(std::size_t words, bool high);
    void put_entry(std::size_t n, const WordCounts &other, std::size_t k);
    // Whether a count has bits past an entry's low bits.
    bool has_high_counts() const;

    // Counts the words not counted yet; false when memory ran out.
    bool flush();

    // Makes the index as large as `words` distinct words want, at once rather than doubling as
    // they come; false when memory ran out (the table stays as it was).
    bool reserve(std::size_t words);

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

    // The rows first + 1 to last of those write_rows writes, from p on, at most kRowBound bytes
    // a row; returns their end. A word's bytes are written 8 at a time, up to 7 past its end.
    static constexpr std::size_t kRowBound = 20 + 2 + kMaxLength * kMaxSpelled + 2 + 20 + 5 + 8;
    char *format_rows(char *p, std::size_t first, std::size_t last, const std::uint32_t *order,
                      const Spelling *spelling) const;
    // The same for rows first + 1 to first + rows of words kept in several tables: row k's word
    // is the entry next[parts[k]] of tables[parts[k]], which then moves on to its next entry.
    static char *format_parted_rows(char *p, std::size_t first, std::size_t rows,
                                    const unsigned char *parts, const WordCounts *const *tables,
                                    std::size_t *next, const Spelling *spelling);

    // The words counted (not those still to be counted: see flush).
    std::size_t size() const { return size_; }

    // The count of entry n (below size()), entries numbered from 0 in order of first appearance.
    std::uint64_t frequency(std::size_t n) const { return count_at(n); }

    // Asks for entry n's memory, which a read of it soon will find in the cache.
    void prefetch_entry(std::size_t n) const;

    // A hash of a key's word, apart from the index's own: it shares the words out among
    // tables, each word to one. word_hash is that of entry n's word.
    static std::uint64_t share_hash(const WordKey &key);
    std::uint64_t word_hash(std::size_t n) const;

    // Calls visit(key, count) for every word counted, in order.
    template <typename Visit> void each(Visit visit) const {
        for (std::size_t n = 0; n < size_; ++n)
            visit(key_at(n), count_at(n));
    }

  private:
    // The word's key without its length byte, the count's low bits in bytes 29 to 31.
    struct Entry {
        std::uint64_t unit[4];
    };
    static constexpr int kCountShift = 40; // the count's low bits in unit 3
    static constexpr std::uint64_t kWordBits = (std::uint64_t{1} << kCountShift) - 1;
    static constexpr std::uint64_t kLowCounts = std::uint64_t{1} << (64 - kCountShift);
    static_assert(kWordKeep <= 24 + kCountShift / 8, "the word's bytes end before the count's");
    struct Slot {
        std::uint32_t tag;   // the top 32 bits of the word's hash
        std::uint32_t entry; // the entry's number plus one; 0: an empty slot
    };
    // A word given and not yet counted.
    struct Given {
        WordKey key;
        std::uint64_t hash, count;
        Slot home;    // the first slot from its home with its tag or empty, when it was fetched
        Entry *entry; // that slot's entry (entries never move), or null
    };

    // Chunk c holds (1 << first_chunk_bits_) << c entries, so that a few chunks hold any number
    // of words and none is ever moved.
    static constexpr int kChunks = sizeof(std::size_t) >= 8 ? 20 : 16;
    static_assert((std::uint64_t{1} << kFirstChunkBits) * ((std::uint64_t{1} << kChunks) - 1) >=
                      (sizeof(std::size_t) >= 8 ? kMaxWords : SIZE_MAX / sizeof(Entry)),
                  "the chunks hold every entry an entry number names or the memory holds");
    static constexpr int kFirstIndexBits = 10; // the index's first 1024 slots
    // An index of up to this many slots is counted into at once: it and its entries stay in
    // the caches.
    static constexpr std::size_t kDirectSlots = std::size_t{1} << 14;
    // Words given before the first of them is counted, and before its entry is fetched.
    static constexpr std::size_t kLag = 32, kEntryLag = 16, kRing = 64;

    // The chunk of entry n, and the number of entries in the chunks before it: the chunk is
    // the top bit of (n >> first_chunk_bits_) + 1.
    int chunk_of(std::size_t n, std::size_t *before) const {
        const std::uint64_t m = (std::uint64_t{n} >> first_chunk_bits_) + 1;
#if defined(__GNUC__)
        const int c = 63 - __builtin_clzll(m);
#else
        int c = 0;
        while ((m >> (c + 1)) != 0)
            ++c;
#endif
        *before = ((std::size_t{1} << c) - 1) << first_chunk_bits_;
        return c;
    }
    // Entry n, below size_ (whose chunk is there).
    Entry &entry(std::size_t n) const {
        std::size_t before = 0;
        const int c = chunk_of(n, &before);
        assert(n < size_ && c < kChunks && chunks_[c] != nullptr);
        return chunks_[c][n - before];
    }
    WordKey key_at(std::size_t n) const;
    std::uint64_t count_at(std::size_t n) const;
    // Adds more to the count of entry e, number n.
    bool add_count(Entry &e, std::size_t n, std::uint64_t more) {
        const std::uint64_t low = e.unit[3] >> kCountShift;
        if (more < kLowCounts - low) {
            e.unit[3] += more << kCountShift;
            return true;
        }
        return carry(n, more);
    }
    bool carry(std::size_t n, std::uint64_t more);
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash >> 32) >> (32 - index_bits_));
    }
    template <bool kMarks> bool give_next(std::uint64_t count, unsigned char *first);
    bool count(const WordKey &key, std::uint64_t hash, std::uint64_t n, unsigned char *first);
    bool make_chunk(int c);
    bool make_high_counts(int c);
    bool grow_slots();
    bool index_rest();
    bool add_entry(const WordKey &key);
    // The rows first + 1 to first + rows, row k's word the entry that at(k) gives as
    // {table, number}.
    template <typename At>
    static char *format_each(char *p, std::size_t first, std::size_t rows, At at,
                             const Spelling *spelling);

    Hash hash_ = own_hash;
    int first_chunk_bits_ = kFirstChunkBits;
    Slot *slots_ = nullptr;
    void *slot_block_ = nullptr; // the block the slots stand in
    std::size_t slot_count_ = 0; // 1 << index_bits_, or 0
    int index_bits_ = 0;
    Entry *chunks_[kChunks] = {};              // each aligned to its entries' size
    void *chunk_blocks_[kChunks] = {};         // the blocks they stand in
    std::uint64_t *high_counts_[kChunks] = {}; // counts >> (64 - kCountShift), or null
    std::size_t size_ = 0;                     // the words stored
    Given given_[kRing] = {};
    unsigned char *marks_[kRing] = {}; // of merge_marking: where a given word's newness goes
    std::size_t first_given_ = 0, given_count_ = 0; // the words given and not counted
    std::size_t indexed_ = 0;                       // the words below it are in the index
};

} // namespace lexomat

#endif // LEXOMAT_WORD_COUNTS_H
