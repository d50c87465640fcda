// The block engine (block_engine.h). count_file, on the calling thread, reads each block in a
// slot of a ring and hands it on here to a counting thread, the blocks in turn, which counts it
// into a table of its own: the words new to that table in a block are the entries added during
// that block, in their order in the text. At the end the threads merge the tables in parts, each
// word to one part by its hash: each thread goes over the blocks' new words in the order of the
// text and merges those of its part into a table of the part, so that a part holds each of its
// words where it first appears with the sum of its counts in every table. The parts' words then
// go into the run's table in the order of their first appearance. The blocks go to the threads in
// turn, not to whichever is free, so that every run of a text makes the same allocations (a test
// fails each in turn) and the threads' shares are even. Until a file ends in a block of its own,
// every block goes straight into the run's table, so that a text of one block starts no thread, and
// with one job no block ever goes elsewhere. Every block, record and table comes from calloc.
#include "block_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "options.h"

namespace lexomat {
namespace {

constexpr std::size_t kSerialBlock = std::size_t{1} << 16;   // one job: the reads of a fgets loop
constexpr std::size_t kParallelBlock = std::size_t{4} << 20; // several: few blocks, even shares

constexpr std::size_t kLargestBlock = std::size_t{1} << 30; // of a size the tests set

constexpr Ending kOutOfMemory = {kNoMemory, kIoOrMemory};

// The part, of parts, that a word of that hash (WordCounts::word_hash) is merged in.
unsigned part_of(std::uint64_t hash, unsigned parts) {
    return static_cast<unsigned>(((hash >> 32) * parts) >> 32);
}

// The processors this process may run on.
unsigned available_cores() {
#if defined(__linux__) && defined(CPU_COUNT)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores != 0 ? cores : 1;
}

} // namespace

// Where a block's new words stand: the entries first to last - 1 of a table (none: the block
// went straight into the run's table, or it was empty).
struct BlockEngine::Record {
    const WordCounts *table;
    std::size_t first, last;
};

// A counting thread's table, apart from the others' by more than a cache line: each thread
// writes its table's queue on every word.
struct BlockEngine::Table {
    unsigned char before[128];
    WordCounts words;
    unsigned char after[128];
};

// A counting thread, and the condition it alone waits on: a block of its own queued, the engine
// stopping, the merge. Each its own, so that a block queued wakes its thread and no other.
struct BlockEngine::Worker {
    std::thread thread;
    std::condition_variable wake;
};

struct BlockEngine::Block {
    enum State { kFree, kFilling, kQueued, kTaken, kCounted, kFailed };
    unsigned char *bytes = nullptr; // capacity bytes and kScanSlack behind them
    std::size_t capacity = 0;
    std::size_t size = 0;   // the block's text
    std::size_t number = 0; // its place in the run
    State state = kFree;
    Record record = {nullptr, 0, 0};
};

BlockEngine::BlockEngine(BlockCount count, const BlockSettings &settings, WordCounts &total)
    : count_(count), total_(total) {
    // --jobs is 1 to kMaxJobs (options.h); the cores are at least 1.
    const unsigned wanted = settings.jobs != 0 ? settings.jobs : available_cores();
    jobs_ = std::min(wanted, static_cast<unsigned>(kMaxJobs));
    block_size_ = settings.block_size != 0 ? settings.block_size
                  : jobs_ == 1             ? kSerialBlock
                                           : kParallelBlock;
    slot_count_ = jobs_ == 1 ? 2 : jobs_ + 2;
}

BlockEngine::~BlockEngine() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_all();
    for (unsigned k = 0; k < started_; ++k)
        workers_[k].thread.join();
    for (unsigned k = 0; workers_ != nullptr && k < jobs_; ++k)
        workers_[k].~Worker();
    std::free(workers_);
    for (unsigned k = 0; tables_ != nullptr && k < jobs_; ++k)
        tables_[k].~Table();
    std::free(tables_);
    for (unsigned k = 0; k < part_count_; ++k)
        parts_[k].~Table();
    std::free(parts_);
    std::free(part_at_);
    std::free(firsts_);
    std::free(taken_);
    for (std::size_t k = 0; slots_ != nullptr && k < slot_count_; ++k) {
        std::free(slots_[k].bytes);
        slots_[k].~Block();
    }
    std::free(slots_);
    std::free(records_);
}

BlockEngine::Block &BlockEngine::slot(std::size_t number) const {
    return slots_[number % slot_count_];
}

// The slots, the counting threads' places and their tables.
bool BlockEngine::make_parts() {
    made_ = true;
    slots_ = static_cast<Block *>(std::calloc(slot_count_, sizeof(Block)));
    if (slots_ == nullptr)
        return false;
    for (std::size_t k = 0; k < slot_count_; ++k)
        new (&slots_[k]) Block();
    if (jobs_ == 1)
        return true;
    workers_ = static_cast<Worker *>(std::calloc(jobs_, sizeof(Worker)));
    tables_ = static_cast<Table *>(std::calloc(jobs_, sizeof(Table)));
    if (workers_ == nullptr || tables_ == nullptr) {
        std::free(workers_); // nothing made in them yet
        workers_ = nullptr;
        std::free(tables_);
        tables_ = nullptr;
        return false;
    }
    for (unsigned k = 0; k < jobs_; ++k) {
        new (&workers_[k]) Worker();
        new (&tables_[k]) Table();
    }
    return true;
}

// The slot of the next block, its last block counted and recorded, with room for rest bytes
// and more.
bool BlockEngine::room(std::size_t rest, BlockRoom *room) {
    if (!made_ && !make_parts())
        return false;
    if (slots_ == nullptr)
        return false;
    const std::size_t number = next_number_++;
    if (number >= slot_count_ && !keep_record(number - slot_count_))
        return false;
    Block &block = slot(number);
    block.size = 0;
    if (block.bytes == nullptr || rest >= block.capacity) {
        const std::size_t capacity = rest < block_size_ ? block_size_ : 2 * rest;
        if (!resize(block, capacity))
            return false;
    }
    block.number = number;
    block.state = Block::kFilling;
    block.record = {nullptr, 0, 0};
    current_ = &block;
    *room = {block.bytes, block.capacity};
    return true;
}

bool BlockEngine::grow(std::size_t size, BlockRoom *room) {
    Block &block = *current_;
    block.size = size;
    if (block.capacity > SIZE_MAX / 4 || !resize(block, 2 * block.capacity))
        return false;
    *room = {block.bytes, block.capacity};
    return true;
}

// Waits for block n (the next not recorded) to be counted, and keeps its record. False on a
// failure.
bool BlockEngine::keep_record(std::size_t n) {
    Block &block = slot(n);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return failed_ || block.state == Block::kCounted; });
        if (failed_)
            return false;
    }
    if (n == record_room_) {
        const std::size_t more = record_room_ == 0 ? 64 : 2 * record_room_;
        auto *records = static_cast<Record *>(std::calloc(more, sizeof(Record)));
        if (records == nullptr)
            return false;
        if (n != 0)
            std::memcpy(records, records_, n * sizeof(Record));
        std::free(records_);
        records_ = records;
        record_room_ = more;
    }
    records_[n] = block.record;
    block.state = Block::kFree;
    recorded_ = n + 1;
    return true;
}

// Gives the block `capacity` bytes of room, its text kept.
bool BlockEngine::resize(Block &block, std::size_t capacity) {
    auto *bytes = static_cast<unsigned char *>(std::calloc(capacity + kScanSlack, 1));
    if (bytes == nullptr)
        return false;
    if (block.bytes != nullptr && block.size != 0)
        std::memcpy(bytes, block.bytes, block.size);
    std::free(block.bytes);
    block.bytes = bytes;
    block.capacity = capacity;
    return true;
}

Ending BlockEngine::count(unsigned char *, std::size_t size, bool at_end) {
    current_->size = size;
    hand_on(*current_, at_end);
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_ ? kOutOfMemory : kGoOn;
}

// Counts the block here, or queues it for its thread, which starts with its first block.
void BlockEngine::hand_on(Block &block, bool last) {
    ++handed_;
    if ((last || jobs_ == 1) && !tables_used_) {
        count_into(block, total_);
        block.record = {nullptr, 0, 0}; // its words are in the run's table already
        return;
    }
    if (!tables_used_)
        tables_from_ = block.number;
    tables_used_ = true;
    const auto thread = static_cast<unsigned>((block.number - tables_from_) % jobs_);
    if (thread == started_ && !start_thread(thread)) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        block.state = Block::kQueued;
        queue_end_ = block.number + 1;
    }
    workers_[thread].wake.notify_one(); // its thread alone waits for it
}

// Wakes every counting thread: the engine stops, or they merge.
void BlockEngine::wake_all() {
    for (unsigned k = 0; k < started_; ++k)
        workers_[k].wake.notify_all();
}

// Starts the counting thread of that number; false when no thread is to be had (no memory for
// its stack or its state). Built without exceptions, that failure ends the process.
bool BlockEngine::start_thread(unsigned thread) {
    WordCounts &table = tables_[thread].words;
#if defined(__cpp_exceptions)
    try {
#endif
        workers_[thread].thread =
            std::thread([this, thread, &table] { count_queued(thread, table); });
#if defined(__cpp_exceptions)
    } catch (...) {
        return false;
    }
#endif
    ++started_;
    return true;
}

// Counts the block into the table; its state and record say how that went.
void BlockEngine::count_into(Block &block, WordCounts &table) {
    const std::size_t first = table.size();
    const bool counted =
        block.size == 0 || (count_(block.bytes, block.size, table) && table.flush());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        block.record = {&table, first, table.size()};
        block.state = counted ? Block::kCounted : Block::kFailed;
        failed_ = failed_ || !counted;
    }
    done_.notify_all();
}

// A counting thread: its queued blocks (jobs apart), into its table, until the engine stops or
// every block is counted; then it merges its part.
void BlockEngine::count_queued(unsigned thread, WordCounts &table) {
    std::condition_variable &wake = workers_[thread].wake;
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::size_t next = tables_from_ + thread;; next += jobs_) {
        wake.wait(lock, [&] { return stopping_ || failed_ || merging_ || next < queue_end_; });
        if (merging_) { // set only when no block is left and none failed
            lock.unlock();
            mark_parts(thread);
            lock.lock();
            if (++marked_ == part_count_)
                wake_all();
            wake.wait(lock, [&] { return marked_ == part_count_; });
            lock.unlock();
            merge_part(thread);
            return;
        }
        if (stopping_ || failed_)
            return;
        Block &block = slot(next);
        block.state = Block::kTaken;
        lock.unlock();
        count_into(block, table);
        lock.lock();
    }
}

// Every block handed on counted, and merged into the run's table in the order of the text.
Ending BlockEngine::finish() {
    for (std::size_t n = recorded_; n < handed_; ++n)
        if (!keep_record(n))
            return kOutOfMemory;
    return started_ == 0 || merge_tables() ? kGoOn : kOutOfMemory;
}

// The threads' tables merged in parts, a part a thread (merge_part), and the parts' words put
// into the run's table in the order of the text: the k-th entry of the records marked as a
// first appearance in part p is that part's entry k.
bool BlockEngine::merge_tables() {
    constexpr std::size_t kPartAhead = 4;
    // The records of blocks with new words, kept in their order: tiny blocks make many empty
    // ones, which no thread need go over.
    std::size_t entries = 0;
    for (std::size_t n = 0; n < handed_; ++n)
        if (records_[n].last != records_[n].first) {
            entries += records_[n].last - records_[n].first;
            records_[filled_++] = records_[n];
        }
    parts_ = static_cast<Table *>(std::calloc(started_, sizeof(Table)));
    part_at_ = static_cast<std::uint16_t *>(std::calloc(entries + 1, sizeof *part_at_));
    firsts_ = static_cast<unsigned char *>(std::calloc(entries + 1, 1));
    taken_ = static_cast<std::size_t *>(std::calloc(started_, sizeof(std::size_t)));
    if (parts_ == nullptr || part_at_ == nullptr || firsts_ == nullptr || taken_ == nullptr)
        return false;
    for (unsigned k = 0; k < started_; ++k)
        new (&parts_[k]) Table();
    part_count_ = started_;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        merging_ = true;
        wake_all();
        done_.wait(lock, [&] { return parts_done_ == part_count_; });
        if (failed_)
            return false;
    }
    // The threads' tables are read no more: their memory goes back before the run's table grows.
    for (unsigned k = 0; k < jobs_; ++k) {
        tables_[k].~Table();
        new (&tables_[k]) Table();
    }
    // Words counted into the run's table before are looked up; else every word is new there.
    // The index is made for the fewest distinct words there can be: the parts' words are
    // distinct, but may be the table's.
    const bool look_up = total_.size() != 0;
    std::size_t words = 0;
    for (unsigned k = 0; k < part_count_; ++k)
        words += parts_[k].words.size();
    if (look_up && !total_.reserve(std::max(words, total_.size())))
        return false;
    std::size_t at = 0;
    for (std::size_t n = 0; n < filled_; ++n) {
        const Record &r = records_[n];
        for (std::size_t k = r.first; k < r.last; ++k, ++at) {
            if (firsts_[at] == 0)
                continue;
            const unsigned p = part_at_[at];
            const WordCounts &part = parts_[p].words;
            if (taken_[p] + kPartAhead < part.size()) // the parts' entries were written elsewhere
                part.prefetch_entry(taken_[p] + kPartAhead);
            if (!(look_up ? total_.merge(part, taken_[p], taken_[p] + 1)
                          : total_.append(part, taken_[p])))
                return false;
            ++taken_[p];
        }
    }
    return true;
}

// Writes the part of each entry of the thread's table, where the records place it.
void BlockEngine::mark_parts(unsigned thread) {
    const WordCounts &table = tables_[thread].words;
    std::size_t at = 0;
    for (std::size_t n = 0; n < filled_; ++n) {
        const Record &r = records_[n];
        for (std::size_t k = r.first; r.table == &table && k < r.last; ++k)
            part_at_[at + (k - r.first)] =
                static_cast<std::uint16_t>(part_of(table.word_hash(k), part_count_));
        at += r.last - r.first;
    }
}

// The entries of the records in their order, those of one part alone.
class BlockEngine::PartEntries {
  public:
    PartEntries(const BlockEngine &engine, unsigned part) : engine_(engine), part_(part) {
        k_ = engine.filled_ != 0 ? engine.records_[0].first : 0;
    }
    // The next entry: its table, its number there and its place in the records.
    bool next(const WordCounts **table, std::size_t *k, std::size_t *at) {
        while (n_ < engine_.filled_) {
            const Record &r = engine_.records_[n_];
            while (k_ < r.last) {
                const std::size_t here = at_++, number = k_++;
                if (engine_.part_at_[here] == part_) {
                    *table = r.table;
                    *k = number;
                    *at = here;
                    return true;
                }
            }
            if (++n_ < engine_.filled_)
                k_ = engine_.records_[n_].first;
        }
        return false;
    }

  private:
    const BlockEngine &engine_;
    unsigned part_;
    std::size_t n_ = 0, k_ = 0, at_ = 0;
};

// Merges, in the order of the text, every block's new words that are of this part into the
// part's table, marking those new to it. The entries are asked for a few words ahead, so that
// their cache misses overlap.
void BlockEngine::merge_part(unsigned part) {
    constexpr int kAhead = 16;
    WordCounts &words = parts_[part].words;
    PartEntries ahead(*this, part), entries(*this, part);
    const WordCounts *table = nullptr;
    std::size_t k = 0, at = 0;
    for (int d = 0; d < kAhead && ahead.next(&table, &k, &at); ++d)
        table->prefetch_entry(k);
    bool merged = true;
    while (merged && entries.next(&table, &k, &at)) {
        merged = words.merge_marking(*table, k, &firsts_[at]);
        if (ahead.next(&table, &k, &at))
            table->prefetch_entry(k);
    }
    merged = merged && words.flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++parts_done_;
        failed_ = failed_ || !merged;
    }
    done_.notify_all();
}

std::size_t block_size_from_environment() {
    const char *text = std::getenv("LEXOMAT_BLOCK_SIZE");
    if (text == nullptr || *text == 0)
        return 0;
    std::size_t value = 0;
    for (const char *p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        const auto digit = static_cast<std::size_t>(*p - '0');
        if (value > (kLargestBlock - digit) / 10)
            return kLargestBlock;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace lexomat
