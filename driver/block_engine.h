// The block engine of lexomat-all: the blocks that count_file (program.h) reads are handed to
// counting threads, each block counted into the table of its thread, or its words shared out
// among parts that every thread counts one of (block_engine.cpp); the threads' counts are put
// together in the order of the blocks, so that the words stand in the order of their first
// appearance and the listing is the one a single thread would make.
#ifndef LEXOMAT_BLOCK_ENGINE_H
#define LEXOMAT_BLOCK_ENGINE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "options.h"
#include "program.h"
#include "row_writer.h"
#include "word_counts.h"

namespace lexomat {

struct BlockSettings {
    unsigned jobs = 0;          // threads that count: 1 starts none; 0: the cores there are
    std::size_t block_size = 0; // bytes read for a block; 0: the engine's own choice
    // How the threads count (block_engine.cpp): the engine's choice, into tables of their own,
    // or by parts.
    enum class Sharing { kChosen, kTables, kParts } sharing = Sharing::kChosen;
    // The listing is in order of first appearance, and may be written from the parts' tables
    // (BlockEngine::listing) rather than from the run's.
    bool list_parts = false;
};

// The block size set by the environment variable LEXOMAT_BLOCK_SIZE, in bytes (1 and up); 0
// when it is unset or no such number. The tests make blocks small with it, so that block edges
// fall inside lines; the listing is the same for every block size.
std::size_t block_size_from_environment();

// The way of counting set by the environment variable LEXOMAT_SHARING: "tables" or "parts";
// the engine's choice when it is unset or anything else. The tests count either way; the
// listing is the same.
BlockSettings::Sharing sharing_from_environment();

// A block's words shared out among parts by their hash (WordCounts::share_hash), each part to
// be counted by a thread of its own: for each part its words in the order of the text, each word
// its length and the units of its key that hold its bytes; and for every word of the block, in
// order, its part, which puts the words new to their parts back in the order of the text. The
// router's memory is kept from block to block. Every block of it comes from calloc.
class WordRouter {
  public:
    struct Share {
        std::uint64_t *units = nullptr;      // the words' units, one word after another
        unsigned char *lengths = nullptr;    // each word's length; once counted, whether it was new
        std::size_t words = 0, room = 0;     // the words, and room for as many
        std::size_t used = 0, unit_room = 0; // the units, and room for as many
        std::size_t firsts = 0;              // its words new to their part, once counted
    };

    WordRouter() = default;
    WordRouter(const WordRouter &) = delete;
    WordRouter &operator=(const WordRouter &) = delete;
    ~WordRouter();

    // Empties the router, for words shared out among `parts` parts (1 to 256, the same on every
    // call); false when memory ran out.
    bool start(unsigned parts);

    // As WordCounts takes a scanner's words (word_counts.h): the key made at next_key(), then
    // add_next(), false when memory ran out.
    WordKey &next_key() { return key_; }
    bool add_next() {
        const auto part =
            static_cast<unsigned>(((WordCounts::share_hash(key_) >> 32) * parts_) >> 32);
        Share &to = shares_[part];
        if ((words_ == room_ || to.words == to.room || to.unit_room - to.used < 4) && !grow(to))
            return false;
        parts_of_[words_++] = static_cast<unsigned char>(part);
        const int length = key_length(key_);
        to.lengths[to.words++] = static_cast<unsigned char>(length);
        // All four units are written, and those the word holds kept: the length byte is not.
        std::uint64_t *const units = to.units + to.used;
        units[0] = key_.unit[0];
        units[1] = key_.unit[1];
        units[2] = key_.unit[2];
        units[3] = key_.unit[3] & ((std::uint64_t{1} << 56) - 1);
        to.used += static_cast<std::size_t>(length + 7) / 8;
        return true;
    }

    std::size_t words() const { return words_; }
    const unsigned char *parts_of() const { return parts_of_; } // each word's part
    Share &share(unsigned part) const { return shares_[part]; }

    // The key of a share's word k, whose units start at *unit, which is moved past them.
    static WordKey key(const Share &share, std::size_t k, std::size_t *unit) {
        const int length = share.lengths[k];
        const std::size_t units = static_cast<std::size_t>(length + 7) / 8;
        const std::uint64_t *const u = share.units + *unit; // four units are always there
        WordKey key = {{u[0], units > 1 ? u[1] : 0, units > 2 ? u[2] : 0, units > 3 ? u[3] : 0}};
        *unit += units;
        put_key_length(key, length);
        return key;
    }

  private:
    bool grow(Share &share);

    WordKey key_ = {};
    unsigned parts_ = 0;
    Share *shares_ = nullptr;
    unsigned char *parts_of_ = nullptr;
    std::size_t words_ = 0, room_ = 0;
};

// How a block is counted, or its words shared out: a rule's count (word_rules.h), as the engine
// calls it.
struct BlockCount {
    template <typename Rule> explicit BlockCount(const Rule &rule) : rule_(&rule) {
        count_ = [](const void *r, unsigned char *block, std::size_t size, WordCounts &words) {
            return static_cast<const Rule *>(r)->count(block, size, words);
        };
        route_ = [](const void *r, unsigned char *block, std::size_t size, WordRouter &words) {
            return static_cast<const Rule *>(r)->count(block, size, words);
        };
    }
    bool operator()(unsigned char *block, std::size_t size, WordCounts &words) const {
        return count_(rule_, block, size, words);
    }
    bool operator()(unsigned char *block, std::size_t size, WordRouter &words) const {
        return route_(rule_, block, size, words);
    }

  private:
    const void *rule_;
    bool (*count_)(const void *, unsigned char *, std::size_t, WordCounts &);
    bool (*route_)(const void *, unsigned char *, std::size_t, WordRouter &);
};

// The rows of a listing written from the parts' tables, in chunks of at most
// RowWriter::kChunkRows rows, each within the list of one block's new words.
class PartRows final : public RowChunks {
  public:
    PartRows() = default;
    PartRows(const PartRows &) = delete;
    PartRows &operator=(const PartRows &) = delete;
    ~PartRows();

    std::size_t rows() const override { return rows_; }
    std::size_t chunks() const override { return chunk_count_; }
    char *format(std::size_t c, char *p, const WordCounts::Spelling *spelling) const override;

  private:
    friend class BlockEngine;
    struct Chunk {
        const unsigned char *parts; // the part of each of its words
        std::size_t first, rows;    // its first row, from 0, and its rows
    };
    Chunk *chunks_ = nullptr;
    std::size_t *taken_ = nullptr; // chunk c: each part's words before it, from c * parts_ on
    const WordCounts *tables_[kMaxJobs] = {}; // the parts' tables
    unsigned parts_ = 0;
    std::size_t rows_ = 0, chunk_count_ = 0;
};

// The room, grow and count of count_file's Counter (program.h), and finish, which ends the
// counting with every block's words in `total`, or in the parts' tables that listing() lists.
// Every thread started is ended and every block released by the destructor.
class BlockEngine {
  public:
    BlockEngine(const BlockCount &count, const BlockSettings &settings, WordCounts &total);
    BlockEngine(const BlockEngine &) = delete;
    BlockEngine &operator=(const BlockEngine &) = delete;
    ~BlockEngine();

    bool room(std::size_t rest, BlockRoom *room);
    bool grow(std::size_t size, BlockRoom *room);
    Ending count(unsigned char *block, std::size_t size, bool at_end);
    Ending finish();

    // After finish, the rows of the listing when the parts hold the words and the run's table
    // none of them (with list_parts and no file counted into the run's table); else null.
    const RowChunks *listing() const { return listed_ ? &listing_ : nullptr; }

    // The threads that count (1: none is started).
    unsigned jobs() const { return jobs_; }

  private:
    struct Record;
    struct Table;
    struct Block;
    struct Worker;
    class PartEntries;

    Block &slot(std::size_t number) const;
    void empty(Table *tables);
    bool make_parts();
    bool keep_record(std::size_t n);
    bool resize(Block &block, std::size_t capacity);
    void hand_on(Block &block, bool last);
    bool choose_sharing(const Block &block);
    bool start_thread(unsigned thread);
    void fail();
    void wake_all();
    void count_into(Block &block, WordCounts &table);
    // Counting into the threads' tables.
    void count_queued(unsigned thread);
    bool merge_tables();
    void mark_parts(unsigned thread);
    void merge_part(unsigned part);
    // Sharing the words out among the parts.
    void share_and_count(unsigned thread);
    bool shared(std::size_t number) const;
    bool count_part(Block &block, unsigned part);
    bool list_firsts(Block &block);
    bool list_parts();
    bool put_apart();
    void put_range(unsigned thread);
    template <typename Walk> bool put_words(Walk walk);

    BlockCount count_;
    WordCounts &total_;
    BlockSettings::Sharing sharing_setting_;
    unsigned jobs_ = 1;
    std::size_t block_size_ = 0;
    bool own_block_size_ = true; // the engine's choice, not the settings'
    bool list_parts_setting_;
    std::size_t slot_count_ = 2;
    Block *slots_ = nullptr;
    Worker *workers_ = nullptr; // one a thread
    Table *tables_ = nullptr;   // one a thread, counting into tables of their own
    Table *parts_ = nullptr;    // one a thread: its part's
    unsigned started_ = 0;
    bool made_ = false;        // the slots, threads' places and tables tried
    Block *current_ = nullptr; // the block count_file reads in

    // The reader's own: blocks numbered, handed on, recorded; the records; the way of counting.
    std::size_t next_number_ = 0, handed_ = 0, recorded_ = 0;
    Record *records_ = nullptr;
    std::size_t record_room_ = 0;
    bool threaded_ = false;         // a block went to the threads
    std::size_t threaded_from_ = 0; // the first such block's number: thread 0's first
    bool sharing_ = false;          // they share the words out among the parts

    // Shared with the counting threads, under mutex_ (with the slots' states and records).
    std::mutex mutex_;
    std::condition_variable done_; // a block counted, or a failure
    std::size_t queue_end_ = 0;    // the blocks queued are numbered below
    std::size_t share_next_ = 0;   // by parts, the next block whose words are to be shared out
    bool failed_ = false, stopping_ = false;
    bool merging_ = false;    // every block counted into the tables: the threads merge them
    bool putting_ = false;    // every block counted by parts: the threads put the words
    unsigned marked_ = 0;     // the threads' tables whose entries' parts are written
    unsigned parts_done_ = 0; // the parts merged
    unsigned put_done_ = 0;   // the threads that have put theirs

    PartRows listing_;    // by parts, without a put
    bool listed_ = false; // its chunks are made

    // The merge of the threads' tables (merge_tables): a part a thread; for each entry of the
    // records, in their order, its part, and whether its word first appears there.
    unsigned part_count_ = 0;
    std::size_t filled_ = 0; // the records with entries, first in records_ once merged
    std::uint16_t *part_at_ = nullptr;
    unsigned char *firsts_ = nullptr;
};

} // namespace lexomat

#endif // LEXOMAT_BLOCK_ENGINE_H
