// The block engine (block_engine.h). The reader is the calling thread: it fills the blocks of a
// ring of slots and hands each on to a counting thread, block n to thread n % jobs, which counts
// it into a table of its own: the words new to that table in a block are the entries added
// during that block, in their order in the text. At the end the tables are merged into the run's
// table block by block in the order of the text, each block's new words with their counts in the
// whole of their table: a word is added where it first appears, and its count is the sum of its
// counts in every table. The blocks go to the threads in turn, not to whichever is free, so that
// every run of a text makes the same allocations (a test fails each in turn) and the threads'
// shares are even. A thread starts with its first block, so a text of one block starts none: it
// goes straight into the run's table, as every block of a run of one job does; the last block,
// when its thread has not started, the reader counts itself. Every block, record and table comes
// from calloc.
#include "block_engine.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lexomat {
namespace {

constexpr std::size_t kSerialBlock = std::size_t{1} << 16;   // one job: the reads of a fgets loop
constexpr std::size_t kParallelBlock = std::size_t{4} << 20; // several: few blocks, even shares

constexpr std::size_t kLargestBlock = std::size_t{1} << 30; // of a size the tests set

constexpr Ending kOutOfMemory = {kNoMemory, kIoOrMemory};
constexpr Ending kReadError = {kReadFailed, kIoOrMemory};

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

// Where a block's new words stand: the entries first to last - 1 of a table (none: the block
// went straight into the run's table, or it was empty).
struct Record {
    const WordCounts *table;
    std::size_t first, last;
};

// A counting thread's table, apart from the others' by more than a cache line: each thread
// writes its table's queue on every word.
struct Table {
    unsigned char before[128];
    WordCounts words;
    unsigned char after[128];
};

struct Block {
    enum State { kFree, kFilling, kQueued, kTaken, kCounted, kFailed };
    unsigned char *bytes = nullptr; // capacity bytes and one behind them
    std::size_t capacity = 0;
    std::size_t size = 0;   // the block's text
    std::size_t number = 0; // its place in the run
    State state = kFree;
    Record record = {nullptr, 0, 0};
};

class Engine {
  public:
    Engine(const WordRule &rule, const BlockSettings &settings, WordCounts &total)
        : rule_(rule), total_(total) {
        const unsigned wanted = settings.jobs != 0 ? settings.jobs : available_cores();
        jobs_ = wanted < 1 ? 1 : wanted > kMaxJobs ? kMaxJobs : wanted;
        block_size_ = settings.block_size != 0 ? settings.block_size
                      : jobs_ == 1             ? kSerialBlock
                                               : kParallelBlock;
        slot_count_ = jobs_ == 1 ? 2 : jobs_ + 2;
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    ~Engine() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (unsigned k = 0; k < started_; ++k) {
            threads_[k].join();
            threads_[k].~thread();
        }
        std::free(threads_);
        for (unsigned k = 0; tables_ != nullptr && k < jobs_; ++k)
            tables_[k].~Table();
        std::free(tables_);
        for (std::size_t k = 0; slots_ != nullptr && k < slot_count_; ++k) {
            std::free(slots_[k].bytes);
            slots_[k].~Block();
        }
        std::free(slots_);
        std::free(records_);
    }

    StreamsCounted run(std::FILE *const *streams, std::size_t count) {
        StreamsCounted result;
        if (!make_parts()) {
            result.ending = kOutOfMemory;
            return result;
        }
        for (std::size_t k = 0; k < count && ending_.message == nullptr; ++k)
            read_stream(streams[k], k + 1 == count, &result.ended_at_read);
        // Every block handed on is counted: a memory failure in one of them comes before a read
        // error that followed it.
        const Ending read = ending_;
        ending_ = kGoOn;
        for (std::size_t n = recorded_; n < handed_ && ending_.message == nullptr; ++n)
            keep_record(n);
        for (std::size_t n = 0; n < handed_ && ending_.message == nullptr; ++n) {
            const Record &r = records_[n];
            if (r.table != nullptr && !total_.merge(*r.table, r.first, r.last))
                ending_ = kOutOfMemory;
        }
        result.ending = ending_.message != nullptr ? ending_ : read;
        return result;
    }

  private:
    Block &slot(std::size_t number) const { return slots_[number % slot_count_]; }

    // The slots, the threads' places and the tables of the counting threads.
    bool make_parts() {
        slots_ = static_cast<Block *>(std::calloc(slot_count_, sizeof(Block)));
        if (slots_ == nullptr)
            return false;
        for (std::size_t k = 0; k < slot_count_; ++k)
            new (&slots_[k]) Block();
        if (jobs_ == 1)
            return true;
        threads_ = static_cast<std::thread *>(std::calloc(jobs_, sizeof(std::thread)));
        tables_ = static_cast<Table *>(std::calloc(jobs_, sizeof(Table)));
        if (threads_ == nullptr || tables_ == nullptr) {
            std::free(tables_); // no table made in it yet
            tables_ = nullptr;
            return false;
        }
        for (unsigned k = 0; k < jobs_; ++k)
            new (&tables_[k]) Table();
        return true;
    }

    // Reads one stream to its end, in blocks.
    void read_stream(std::FILE *in, bool last_stream, bool *ended_at_read) {
        Block *block = acquire();
        bool at_end = false;
        while (block != nullptr) {
            while (block->size < block->capacity && !at_end) {
                const std::size_t want = block->capacity - block->size;
                const std::size_t got = std::fread(block->bytes + block->size, 1, want, in);
                block->size += got;
                if (got < want) {
                    if (std::ferror(in)) {
                        ending_ = kReadError;
                        return;
                    }
                    at_end = true;
                }
            }
            if (at_end) {
                *ended_at_read = rule_.cut(block->bytes, block->size) == block->size;
                hand_on(*block, last_stream);
                return;
            }
            const std::size_t cut = rule_.cut(block->bytes, block->size);
            if (cut == 0) { // no place to cut yet: a larger block
                if (block->capacity > SIZE_MAX / 4 || !resize(*block, 2 * block->capacity)) {
                    ending_ = kOutOfMemory;
                    return;
                }
                continue;
            }
            Block *next = acquire();
            if (next == nullptr)
                return;
            const std::size_t rest = block->size - cut;
            if (rest > next->capacity && !resize(*next, rest))
                return;
            std::memcpy(next->bytes, block->bytes + cut, rest);
            next->size = rest;
            block->size = cut;
            hand_on(*block, false);
            block = next;
        }
    }

    // The slot of the next block, its last block counted and recorded, with room.
    Block *acquire() {
        const std::size_t number = next_number_++;
        if (number >= slot_count_ && !keep_record(number - slot_count_))
            return nullptr;
        Block &block = slot(number);
        if (block.bytes == nullptr && !resize(block, block_size_))
            return nullptr;
        block.number = number;
        block.size = 0;
        block.state = Block::kFilling;
        block.record = {nullptr, 0, 0};
        return &block;
    }

    // Waits for block n (the next not recorded) to be counted, and keeps its record. False (and the
    // ending set) on a failure.
    bool keep_record(std::size_t n) {
        Block &block = slot(n);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&] { return failed_ || block.state == Block::kCounted; });
            if (failed_) {
                ending_ = kOutOfMemory;
                return false;
            }
        }
        if (n == record_room_) {
            const std::size_t room = record_room_ == 0 ? 64 : 2 * record_room_;
            auto *records = static_cast<Record *>(std::calloc(room, sizeof(Record)));
            if (records == nullptr) {
                ending_ = kOutOfMemory;
                return false;
            }
            if (n != 0)
                std::memcpy(records, records_, n * sizeof(Record));
            std::free(records_);
            records_ = records;
            record_room_ = room;
        }
        records_[n] = block.record;
        block.state = Block::kFree;
        recorded_ = n + 1;
        return true;
    }

    // Gives the block `capacity` bytes of room, its text kept.
    bool resize(Block &block, std::size_t capacity) {
        auto *bytes = static_cast<unsigned char *>(std::calloc(capacity + 1, 1));
        if (bytes == nullptr) {
            ending_ = kOutOfMemory;
            return false;
        }
        if (block.bytes != nullptr && block.size != 0)
            std::memcpy(bytes, block.bytes, block.size);
        std::free(block.bytes);
        block.bytes = bytes;
        block.capacity = capacity;
        return true;
    }

    // Counts the block here, or queues it for its thread, which starts with its first block.
    void hand_on(Block &block, bool last) {
        ++handed_;
        if ((last || jobs_ == 1) && !tables_used_) {
            count(block, total_);
            block.record = {nullptr, 0, 0}; // its words are in the run's table already
            return;
        }
        tables_used_ = true;
        const auto thread = static_cast<unsigned>(block.number % jobs_);
        if (last && thread >= started_) { // its thread's table has nothing yet
            count(block, tables_[thread].words);
            return;
        }
        if (thread == started_ && !start_thread(thread)) {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            block.state = Block::kQueued;
            queue_end_ = block.number + 1;
        }
        work_.notify_all();
    }

    // Starts the counting thread of that number; false when no thread is to be had (no memory
    // for its stack or its state). Built without exceptions, that failure ends the process.
    bool start_thread(unsigned thread) {
        WordCounts &table = tables_[thread].words;
#if defined(__cpp_exceptions)
        try {
#endif
            new (&threads_[thread])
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
    void count(Block &block, WordCounts &table) {
        const std::size_t first = table.size();
        const bool counted =
            block.size == 0 || (rule_.count(block.bytes, block.size, table) && table.flush());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            block.record = {&table, first, table.size()};
            block.state = counted ? Block::kCounted : Block::kFailed;
            failed_ = failed_ || !counted;
        }
        done_.notify_all();
    }

    // A counting thread: its queued blocks (numbered `thread` on, jobs apart), into its
    // table, until the engine stops.
    void count_queued(unsigned thread, WordCounts &table) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (std::size_t next = thread;; next += jobs_) {
            work_.wait(lock, [&] { return stopping_ || failed_ || next < queue_end_; });
            if (stopping_ || failed_)
                return;
            Block &block = slot(next);
            block.state = Block::kTaken;
            lock.unlock();
            count(block, table);
            lock.lock();
        }
    }

    const WordRule &rule_;
    WordCounts &total_;
    unsigned jobs_ = 1;
    std::size_t block_size_ = kSerialBlock;
    std::size_t slot_count_ = 2;
    Block *slots_ = nullptr;
    std::thread *threads_ = nullptr;
    Table *tables_ = nullptr; // one a thread
    unsigned started_ = 0;
    Ending ending_ = kGoOn;

    // The reader's own: blocks numbered, handed on, recorded; the records.
    std::size_t next_number_ = 0, handed_ = 0, recorded_ = 0;
    Record *records_ = nullptr;
    std::size_t record_room_ = 0;
    bool tables_used_ = false; // a block went to a table of its own

    // Shared with the counting threads, under mutex_ (with the slots' states and records).
    std::mutex mutex_;
    std::condition_variable work_; // a block queued, or the engine stopping
    std::condition_variable done_; // a block counted
    std::size_t queue_end_ = 0;    // the blocks queued are numbered below
    bool failed_ = false, stopping_ = false;
};

} // namespace

JobsArgument parse_jobs(const char *argument, unsigned *jobs) {
    static const char kPrefix[] = "--jobs=";
    if (std::strncmp(argument, kPrefix, sizeof kPrefix - 1) != 0)
        return JobsArgument::kOther;
    const char *digits = argument + sizeof kPrefix - 1;
    unsigned value = 0;
    for (const char *p = digits; *p != 0; ++p) {
        if (*p < '0' || *p > '9' || value > kMaxJobs)
            return JobsArgument::kBad;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (*digits == 0 || value == 0 || value > kMaxJobs)
        return JobsArgument::kBad;
    *jobs = value;
    return JobsArgument::kSet;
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

StreamsCounted count_streams(const WordRule &rule, std::FILE *const *streams, std::size_t count,
                             const BlockSettings &settings, WordCounts &words) {
    Engine engine(rule, settings, words);
    return engine.run(streams, count);
}

} // namespace lexomat
