// The block engine of lexomat-all: the blocks that count_file (program.h) reads are handed to
// counting threads, each block counted into the table of its thread; the tables are merged, on
// the same threads, into the run's table in the order of the blocks, so that the words stand in
// the order of their first appearance and the listing is the one a single thread would make.
#ifndef LEXOMAT_BLOCK_ENGINE_H
#define LEXOMAT_BLOCK_ENGINE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "program.h"
#include "word_counts.h"

namespace lexomat {

struct BlockSettings {
    unsigned jobs = 0;          // threads that count: 1 starts none; 0: the cores there are
    std::size_t block_size = 0; // bytes read for a block; 0: the engine's own choice
};

// The block size set by the environment variable LEXOMAT_BLOCK_SIZE, in bytes (1 and up); 0
// when it is unset or no such number. The tests make blocks small with it, so that block edges
// fall inside lines; the listing is the same for every block size.
std::size_t block_size_from_environment();

// How a block is counted: a rule's count (word_rules.h), as the threads call it.
struct BlockCount {
    template <typename Rule> explicit BlockCount(const Rule &rule) : rule_(&rule) {
        count_ = [](const void *r, unsigned char *block, std::size_t size, WordCounts &words) {
            return static_cast<const Rule *>(r)->count(block, size, words);
        };
    }
    bool operator()(unsigned char *block, std::size_t size, WordCounts &words) const {
        return count_(rule_, block, size, words);
    }

  private:
    const void *rule_;
    bool (*count_)(const void *, unsigned char *, std::size_t, WordCounts &);
};

// The room, grow and count of count_file's Counter (program.h), and finish, which ends the
// counting with every block's words in `total`. Every thread started is ended and every block
// released by the destructor.
class BlockEngine {
  public:
    BlockEngine(BlockCount count, const BlockSettings &settings, WordCounts &total);
    BlockEngine(const BlockEngine &) = delete;
    BlockEngine &operator=(const BlockEngine &) = delete;
    ~BlockEngine();

    bool room(std::size_t rest, BlockRoom *room);
    bool grow(std::size_t size, BlockRoom *room);
    Ending count(unsigned char *block, std::size_t size, bool at_end);
    Ending finish();

  private:
    struct Record;
    struct Table;
    struct Block;
    struct Worker;
    class PartEntries;

    Block &slot(std::size_t number) const;
    bool make_parts();
    bool keep_record(std::size_t n);
    bool resize(Block &block, std::size_t capacity);
    void hand_on(Block &block, bool last);
    bool start_thread(unsigned thread);
    void count_into(Block &block, WordCounts &table);
    void count_queued(unsigned thread, WordCounts &table);
    void wake_all();
    bool merge_tables();
    void mark_parts(unsigned thread);
    void merge_part(unsigned part);

    BlockCount count_;
    WordCounts &total_;
    unsigned jobs_ = 1;
    std::size_t block_size_ = 0;
    std::size_t slot_count_ = 2;
    Block *slots_ = nullptr;
    Worker *workers_ = nullptr; // one a thread
    Table *tables_ = nullptr;   // one a thread
    unsigned started_ = 0;
    bool made_ = false;        // the parts tried
    Block *current_ = nullptr; // the block count_file reads in

    // The reader's own: blocks numbered, handed on, recorded; the records.
    std::size_t next_number_ = 0, handed_ = 0, recorded_ = 0;
    Record *records_ = nullptr;
    std::size_t record_room_ = 0;
    bool tables_used_ = false;    // a block went to a table of its own
    std::size_t tables_from_ = 0; // the first such block's number: thread 0's first

    // Shared with the counting threads, under mutex_ (with the slots' states and records).
    std::mutex mutex_;
    std::condition_variable done_; // a block counted
    std::size_t queue_end_ = 0;    // the blocks queued are numbered below
    bool failed_ = false, stopping_ = false;
    bool merging_ = false;    // every block counted: the threads merge their parts
    unsigned marked_ = 0;     // the threads' tables whose entries' parts are written
    unsigned parts_done_ = 0; // the parts merged

    // The merge of the tables (merge_tables): a part a thread; for each entry of the records,
    // in their order, its part, and whether its word first appears there; the entries of each
    // part taken.
    Table *parts_ = nullptr;
    unsigned part_count_ = 0;
    std::size_t filled_ = 0; // the records with entries, first in records_ once merged
    std::uint16_t *part_at_ = nullptr;
    unsigned char *firsts_ = nullptr;
    std::size_t *taken_ = nullptr;
};

} // namespace lexomat

#endif // LEXOMAT_BLOCK_ENGINE_H
