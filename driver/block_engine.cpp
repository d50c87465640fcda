// The block engine (block_engine.h). count_file, on the calling thread, reads each block in a
// slot of a ring and hands it on here to the counting threads. The threads count in one of two
// ways, chosen once, when the first block goes to them, from a sample of its words:
//
// - Into tables of their own, when the words of the sample repeat: each thread counts its blocks
//   into its table, and the words new to that table in a block are the entries added during that
//   block, in their order in the text. At the end the threads merge the tables in parts, each word
//   to one part by its hash: each thread goes over the blocks' new words in the order of the text
//   and merges those of its part into a table of the part, marking those new to it.
// - By parts, when nearly every word of the sample is new, as in a text of a very large
//   vocabulary, where every thread's table would hold nearly every word: a thread shares each
//   block's words out among the parts (WordRouter), and every thread counts its part's words of
//   each block, the blocks in order, into its part's table, marking those new to it. Once every
//   part has counted a block, the parts of its new words are listed in the order of the text.
//
// Either way a part holds each of its words where it first appears in the text, with the sum of
// its counts. The parts' words then go into the run's table in the order of their first
// appearance; or, by parts, the listing in that order is written from the parts' tables
// (PartRows), when no earlier file went into the run's table. Into tables of their own the blocks
// go to the threads in turn, not to whichever is free, so that every run of a text makes the same
// allocations (a test fails each in turn) and the threads' shares are even; by parts a block's
// words are shared out in its slot by whichever thread is free first, which makes the same
// allocations whichever it is. Until a file ends in a block of its own, every block goes straight
// into the run's table, so that a text of one block starts no thread, and with one job no block
// ever goes elsewhere. Every block, record and table comes from calloc.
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

#include "start_thread.h"

namespace lexomat {
namespace {

constexpr std::size_t kSerialBlock = std::size_t{1} << 16;   // one job: the reads of a fgets loop
constexpr std::size_t kParallelBlock = std::size_t{4} << 20; // into tables: few blocks, even shares
// By parts, and the first block of several jobs: a block's words shared out take more memory
// than its text, and every part waits for the first block to be shared out.
constexpr std::size_t kSharedBlock = std::size_t{1} << 20;

constexpr std::size_t kLargestBlock = std::size_t{1} << 30; // of a size the tests set

constexpr Ending kOutOfMemory = {kNoMemory, kIoOrMemory};

// The part, of parts, that a word of that hash (WordCounts::share_hash) is counted in.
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

// Gives *array room for `wanted` items of `size` bytes, `kept` of them kept, at least doubling
// the room it has, *room.
bool grow_array(void **array, std::size_t *room, std::size_t wanted, std::size_t kept,
                std::size_t size) {
    const std::size_t most = PTRDIFF_MAX / size; // the largest object there can be
    std::size_t more = *room != 0 ? *room : 1024;
    while (more < wanted && more <= most / 2)
        more *= 2;
    if (more < wanted || more > most)
        return false;
    void *bytes = std::calloc(more, size);
    if (bytes == nullptr)
        return false;
    if (kept != 0)
        std::memcpy(bytes, *array, kept * size);
    std::free(*array);
    *array = bytes;
    *room = more;
    return true;
}

template <typename T>
bool grow_to(T **array, std::size_t *room, std::size_t wanted, std::size_t kept) {
    void *bytes = *array;
    if (!grow_array(&bytes, room, wanted, kept, sizeof(T)))
        return false;
    *array = static_cast<T *>(bytes);
    return true;
}

} // namespace

WordRouter::~WordRouter() {
    for (unsigned k = 0; shares_ != nullptr && k < parts_; ++k) {
        std::free(shares_[k].units);
        std::free(shares_[k].lengths);
    }
    std::free(shares_);
    std::free(parts_of_);
}

bool WordRouter::start(unsigned parts) {
    if (shares_ == nullptr) {
        auto *shares = static_cast<Share *>(std::calloc(parts, sizeof(Share)));
        if (shares == nullptr)
            return false;
        for (unsigned k = 0; k < parts; ++k)
            new (&shares[k]) Share();
        shares_ = shares;
        parts_ = parts;
    }
    for (unsigned k = 0; k < parts_; ++k)
        shares_[k].words = shares_[k].used = shares_[k].firsts = 0;
    words_ = 0;
    return true;
}

// Room for one more word in the block and in the share, and for four more units.
bool WordRouter::grow(Share &share) {
    return (words_ < room_ || grow_to(&parts_of_, &room_, words_ + 1, words_)) &&
           (share.words < share.room ||
            grow_to(&share.lengths, &share.room, share.words + 1, share.words)) &&
           (share.unit_room - share.used >= 4 ||
            grow_to(&share.units, &share.unit_room, share.used + 4, share.used));
}

// Where a block's new words stand: counted into a thread's table, they are its entries first
// to last - 1; shared out among the parts, parts[0..last) holds the part of each, in the order
// of the text, and counts, in the same block, each part's words up to the end of each chunk of
// RowWriter::kChunkRows of them (the last chunk's, the part's words of the block). None: the
// block went straight into the run's table, or it held no new word.
struct BlockEngine::Record {
    const WordCounts *table = nullptr;
    std::size_t first = 0, last = 0;
    unsigned char *parts = nullptr;
    std::size_t *counts = nullptr;
};

// A thread's table, or a part's, apart from the others' by more than a cache line: each thread
// writes its table's queue on every word.
struct BlockEngine::Table {
    unsigned char before[128];
    WordCounts words;
    unsigned char after[128];
};

// A counting thread, and the condition it alone waits on: a block of its own queued (into
// tables of their own) or any block queued (by parts), a block whose words of its part it counts
// shared out, the engine stopping, the merge. Each its own, so that a block queued into tables
// wakes its thread and no other.
struct BlockEngine::Worker {
    std::thread thread;
    std::condition_variable wake;
};

struct BlockEngine::Block {
    // Handed on, a block is queued and taken by a thread, which counts it (its own thread, into
    // tables of their own), or shares its words out (kShared) for every part to count them.
    enum State { kFree, kFilling, kQueued, kTaken, kShared, kCounted, kFailed };
    unsigned char *bytes = nullptr; // capacity bytes and kScanSlack behind them
    std::size_t capacity = 0;
    std::size_t size = 0;   // the block's text
    std::size_t number = 0; // its place in the run
    State state = kFree;
    WordRouter words;        // its words shared out
    unsigned parts_left = 0; // the parts that have yet to count them
    Record record;
};

BlockEngine::BlockEngine(const BlockCount &count, const BlockSettings &settings, WordCounts &total)
    : count_(count), total_(total), sharing_setting_(settings.sharing),
      list_parts_setting_(settings.list_parts) {
    // --jobs is 1 to kMaxJobs (options.h); the cores are at least 1.
    const unsigned wanted = settings.jobs != 0 ? settings.jobs : available_cores();
    jobs_ = std::min(wanted, static_cast<unsigned>(kMaxJobs));
    own_block_size_ = settings.block_size == 0;
    block_size_ = !own_block_size_ ? settings.block_size : jobs_ == 1 ? kSerialBlock : kSharedBlock;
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
    for (unsigned k = 0; tables_ != nullptr && k < jobs_; ++k) {
        tables_[k].~Table();
        parts_[k].~Table();
    }
    std::free(tables_);
    std::free(parts_);
    std::free(part_at_);
    std::free(firsts_);
    for (std::size_t k = 0; slots_ != nullptr && k < slot_count_; ++k) {
        std::free(slots_[k].bytes);
        std::free(slots_[k].record.parts);
        slots_[k].~Block();
    }
    std::free(slots_);
    for (std::size_t n = 0; n < recorded_; ++n)
        std::free(records_[n].parts);
    std::free(records_);
}

// Releases the words of the threads' tables, or the parts', leaving them empty.
void BlockEngine::empty(Table *tables) {
    for (unsigned k = 0; k < jobs_; ++k) {
        tables[k].~Table();
        new (&tables[k]) Table();
    }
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
    parts_ = static_cast<Table *>(std::calloc(jobs_, sizeof(Table)));
    if (workers_ == nullptr || tables_ == nullptr || parts_ == nullptr) {
        std::free(workers_); // nothing made in them yet
        workers_ = nullptr;
        std::free(tables_);
        tables_ = nullptr;
        std::free(parts_);
        parts_ = nullptr;
        return false;
    }
    for (unsigned k = 0; k < jobs_; ++k) {
        new (&workers_[k]) Worker();
        new (&tables_[k]) Table();
        new (&parts_[k]) Table();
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
    // A slot made before the block size grew (the first block, into tables) grows too, or its
    // thread would count smaller blocks than the others.
    if (block.bytes == nullptr || rest >= block.capacity || block.capacity < block_size_) {
        const std::size_t capacity = rest < block_size_ ? block_size_ : 2 * rest;
        if (!resize(block, capacity))
            return false;
    }
    block.number = number;
    block.state = Block::kFilling;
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
    if (n == record_room_ && !grow_to(&records_, &record_room_, n + 1, n))
        return false;
    records_[n] = block.record; // its list of parts is the records' now
    block.record = Record();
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

// Counts the block here, or queues it for the threads. Counting into tables of their own, a
// thread starts with its first block; sharing the words out, every thread starts with the
// first block, since every part counts the words of every block.
void BlockEngine::hand_on(Block &block, bool last) {
    ++handed_;
    if ((last || jobs_ == 1) && !threaded_) {
        count_into(block, total_);
        return;
    }
    if (!threaded_) {
        threaded_ = true;
        threaded_from_ = block.number;
        share_next_ = block.number;
        if (!choose_sharing(block))
            fail();
        if (!sharing_ && own_block_size_)
            block_size_ = kParallelBlock;
        while (sharing_ && !failed_ && started_ < jobs_ && start_thread(started_)) {
        }
        if (sharing_ && started_ < jobs_)
            fail();
    }
    const auto thread = static_cast<unsigned>((block.number - threaded_from_) % jobs_);
    if (!sharing_ && thread == started_ && !start_thread(thread))
        fail();
    if (sharing_ && !block.words.start(jobs_)) // emptied for its thread to share out
        fail();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        block.state = Block::kQueued;
        queue_end_ = block.number + 1;
    }
    if (sharing_)
        wake_all(); // the first thread free shares its words out
    else if (thread < started_)
        workers_[thread].wake.notify_one(); // its thread alone waits for it
}

// Whether the threads share the words out among the parts, as the settings say or as a sample
// of the first block's words suggests: when at least three in four of its words are distinct.
// False when memory ran out.
bool BlockEngine::choose_sharing(const Block &block) {
    constexpr std::size_t kSample = std::size_t{64} << 10;
    if (sharing_setting_ != BlockSettings::Sharing::kChosen) {
        sharing_ = sharing_setting_ == BlockSettings::Sharing::kParts;
        return true;
    }
    // The sample's end may fall inside a word, which a sample may do.
    WordCounts sample;
    if (!count_(block.bytes, std::min(block.size, kSample), sample) || !sample.flush())
        return false;
    std::uint64_t words = 0;
    sample.each([&](const WordKey &, std::uint64_t times) { words += times; });
    sharing_ = 4 * std::uint64_t{sample.size()} >= 3 * words && words != 0;
    return true;
}

// Ends the counting: every thread and the reader stop waiting.
void BlockEngine::fail() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    done_.notify_all();
    wake_all();
}

// Wakes every counting thread.
void BlockEngine::wake_all() {
    for (unsigned k = 0; workers_ != nullptr && k < jobs_; ++k)
        workers_[k].wake.notify_all();
}

// Starts the counting thread of that number; false when no thread is to be had.
bool BlockEngine::start_thread(unsigned thread) {
    const bool started = lexomat::start_thread(&workers_[thread].thread, [this, thread] {
        if (sharing_)
            share_and_count(thread);
        else
            count_queued(thread);
    });
    if (!started)
        return false;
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
        block.record = Record();
        if (&table != &total_) { // counted into the run's table, its words are there already
            block.record.table = &table;
            block.record.first = first;
            block.record.last = table.size();
        }
        block.state = counted ? Block::kCounted : Block::kFailed;
        failed_ = failed_ || !counted;
    }
    done_.notify_all();
}

// ---- Counting into the threads' tables ----------------------------------------------------------

// A counting thread: its queued blocks (jobs apart), into its table, until the engine stops or
// every block is counted; then it merges its part.
void BlockEngine::count_queued(unsigned thread) {
    WordCounts &table = tables_[thread].words;
    std::condition_variable &wake = workers_[thread].wake;
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::size_t next = threaded_from_ + thread;; next += jobs_) {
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

// The threads' tables merged in parts, a part a thread (merge_part), and the parts' words put
// into the run's table in the order of the text: the k-th entry of the records marked as a
// first appearance in part p is that part's entry k.
bool BlockEngine::merge_tables() {
    // The records of blocks with new words, kept in their order: tiny blocks make many empty
    // ones, which no thread need go over.
    std::size_t entries = 0;
    for (std::size_t n = 0; n < handed_; ++n)
        if (records_[n].last != records_[n].first) {
            entries += records_[n].last - records_[n].first;
            records_[filled_++] = records_[n];
        }
    part_at_ = static_cast<std::uint16_t *>(std::calloc(entries + 1, sizeof *part_at_));
    firsts_ = static_cast<unsigned char *>(std::calloc(entries + 1, 1));
    if (part_at_ == nullptr || firsts_ == nullptr)
        return false;
    part_count_ = started_;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        merging_ = true;
        wake_all();
        done_.wait(lock, [&] { return parts_done_ == part_count_; });
        if (failed_)
            return false;
    }
    empty(tables_); // read no more: their memory goes back before the run's table grows
    return put_words([this](auto put) {
        std::size_t at = 0;
        for (std::size_t n = 0; n < filled_; ++n) {
            const Record &r = records_[n];
            for (std::size_t k = r.first; k < r.last; ++k, ++at)
                if (firsts_[at] != 0 && !put(part_at_[at]))
                    return false;
        }
        return true;
    });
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

// ---- Sharing the words out among the parts ------------------------------------------------------

// Whether the block of that number is queued and its words shared out, under mutex_. It stays
// in its slot until every part has counted it.
bool BlockEngine::shared(std::size_t number) const {
    return number < queue_end_ && slot(number).state == Block::kShared;
}

// A counting thread: it counts its part's words of every block in order, as soon as the block's
// words are shared out, and shares out the words of the next block queued that no thread has
// taken, whichever thread is free first, until the engine stops. A block's words shared out
// stand in its slot, whichever thread shares them out, so every run makes the same allocations.
void BlockEngine::share_and_count(unsigned thread) {
    std::condition_variable &wake = workers_[thread].wake;
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t part = threaded_from_; // the next block it counts its part of
    for (;;) {
        wake.wait(lock, [&] {
            return stopping_ || failed_ || putting_ || share_next_ < queue_end_ || shared(part);
        });
        if (putting_) { // set only when every block is counted and none failed
            lock.unlock();
            put_range(thread);
            lock.lock();
            if (++put_done_ == jobs_)
                done_.notify_all();
            return;
        }
        if (stopping_ || failed_)
            return;
        if (share_next_ < queue_end_) { // sharing first, so that the parts have words to count
            Block &block = slot(share_next_++);
            block.state = Block::kTaken;
            lock.unlock();
            const bool routed = block.size == 0 || count_(block.bytes, block.size, block.words);
            if (!routed) {
                fail();
                return;
            }
            lock.lock();
            block.state = Block::kShared;
            block.parts_left = jobs_;
            wake_all(); // every part counts it
            continue;
        }
        // Else the next block's words of its part, which the wait found shared out.
        Block &block = slot(part++);
        lock.unlock();
        bool counted = count_part(block, thread);
        lock.lock();
        if (counted && --block.parts_left == 0) { // the last part to count it lists it
            lock.unlock();
            counted = list_firsts(block);
            lock.lock();
            block.state = counted ? Block::kCounted : Block::kFailed;
            done_.notify_all();
        }
        if (!counted) {
            lock.unlock();
            fail();
            return;
        }
    }
}

// Counts the block's words of the part into the part's table, each marked where it is new to
// the table.
bool BlockEngine::count_part(Block &block, unsigned part) {
    WordRouter::Share &share = block.words.share(part);
    WordCounts &words = parts_[part].words;
    const std::size_t before = words.size();
    std::size_t unit = 0;
    bool counted = true;
    for (std::size_t k = 0; counted && k < share.words; ++k) {
        words.next_key() = WordRouter::key(share, k, &unit);
        share.lengths[k] = 0; // from now on the mark of its first appearance
        counted = words.add_marking(&share.lengths[k]);
    }
    if (!(counted && words.flush()))
        return false;
    share.firsts = words.size() - before;
    return true;
}

// Lists the parts of the block's words that first appear there, in the order of the text.
bool BlockEngine::list_firsts(Block &block) {
    const WordRouter &words = block.words;
    std::size_t firsts = 0;
    for (unsigned p = 0; p < jobs_; ++p)
        firsts += words.share(p).firsts;
    block.record = Record();
    if (firsts == 0)
        return true;
    // The list, and after it the counts at the end of each chunk.
    const std::size_t chunks = (firsts - 1) / RowWriter::kChunkRows + 1;
    const std::size_t skip =
        (firsts + sizeof(std::size_t) - 1) / sizeof(std::size_t) * sizeof(std::size_t);
    auto *parts =
        static_cast<unsigned char *>(std::calloc(skip + chunks * jobs_ * sizeof(std::size_t), 1));
    if (parts == nullptr)
        return false;
    std::size_t at[kMaxJobs] = {}; // the next word of each share
    const unsigned char *const part_of = words.parts_of();
    // Without a branch on the marks, which fall at random: each part is written, and kept
    // when its word is new.
    for (std::size_t k = 0, listed = 0; listed < firsts; ++k) {
        const unsigned p = part_of[k];
        parts[listed] = static_cast<unsigned char>(p);
        listed += words.share(p).lengths[at[p]++];
    }
    auto *const counts = reinterpret_cast<std::size_t *>(parts + skip);
    std::size_t seen[kMaxJobs] = {};
    for (std::size_t c = 0, k = 0; c < chunks; ++c) {
        const std::size_t end = std::min(firsts, (c + 1) * RowWriter::kChunkRows);
        for (; k < end; ++k)
            ++seen[parts[k]];
        std::memcpy(counts + c * jobs_, seen, jobs_ * sizeof *seen);
    }
    block.record.last = firsts;
    block.record.parts = parts;
    block.record.counts = counts;
    return true;
}

// ---- The end ------------------------------------------------------------------------------------

// Every block handed on counted, and merged into the run's table in the order of the text, or
// by parts listed from the parts' tables.
Ending BlockEngine::finish() {
    for (std::size_t n = recorded_; n < handed_; ++n)
        if (!keep_record(n))
            return kOutOfMemory;
    if (started_ == 0)
        return kGoOn;
    if (!sharing_)
        return merge_tables() ? kGoOn : kOutOfMemory;
    part_count_ = jobs_;
    if (total_.size() == 0 && list_parts_setting_) // the listing is written from the parts
        return list_parts() ? kGoOn : kOutOfMemory;
    if (total_.size() == 0) // the threads put the words into the run's table
        return put_apart() ? kGoOn : kOutOfMemory;
    const bool put = put_words([this](auto put) {
        for (std::size_t n = 0; n < recorded_; ++n)
            for (std::size_t k = 0; k < records_[n].last; ++k)
                if (!put(records_[n].parts[k]))
                    return false;
        return true;
    });
    return put ? kGoOn : kOutOfMemory;
}

// The chunks of the listing of the parts' words, each within a block's list: a chunk's first
// word of each part is that part's words in the blocks before, and in its block's chunks
// before.
bool BlockEngine::list_parts() {
    std::size_t chunks = 0;
    for (std::size_t n = 0; n < recorded_; ++n)
        chunks += (records_[n].last + RowWriter::kChunkRows - 1) / RowWriter::kChunkRows;
    PartRows &rows = listing_;
    rows.chunks_ = static_cast<PartRows::Chunk *>(std::calloc(chunks + 1, sizeof *rows.chunks_));
    rows.taken_ = static_cast<std::size_t *>(std::calloc(chunks * jobs_ + 1, sizeof *rows.taken_));
    if (rows.chunks_ == nullptr || rows.taken_ == nullptr)
        return false;
    rows.parts_ = jobs_;
    for (unsigned p = 0; p < jobs_; ++p)
        rows.tables_[p] = &parts_[p].words;
    std::size_t before[kMaxJobs] = {}; // each part's words in the blocks before
    std::size_t c = 0, row = 0;
    for (std::size_t n = 0; n < recorded_; ++n) {
        const Record &r = records_[n];
        const std::size_t *counted = nullptr; // each part's words in the block's chunks before
        for (std::size_t first = 0; first < r.last; first += RowWriter::kChunkRows) {
            rows.chunks_[c] = {r.parts + first, row + first,
                               std::min(r.last - first, RowWriter::kChunkRows)};
            for (unsigned p = 0; p < jobs_; ++p)
                rows.taken_[c * jobs_ + p] = before[p] + (counted != nullptr ? counted[p] : 0);
            counted = r.counts + (first / RowWriter::kChunkRows) * jobs_;
            ++c;
        }
        for (unsigned p = 0; counted != nullptr && p < jobs_; ++p)
            before[p] += counted[p]; // the last chunk's: the part's words of the block
        row += r.last;
    }
    rows.chunk_count_ = chunks;
    rows.rows_ = row;
    listed_ = true;
    return true;
}

PartRows::~PartRows() {
    std::free(chunks_);
    std::free(taken_);
}

char *PartRows::format(std::size_t c, char *p, const WordCounts::Spelling *spelling) const {
    std::size_t next[kMaxJobs];
    std::memcpy(next, taken_ + c * parts_, parts_ * sizeof *next);
    const Chunk &chunk = chunks_[c];
    return WordCounts::format_parted_rows(p, chunk.first, chunk.rows, chunk.parts, tables_, next,
                                          spelling);
}

// The parts' words put into an empty run's table in the order of the text by the threads at
// once, each a range of the words (put_range). Each thread reads the lists up to its range, to
// count each part's words before it: a byte a word, against the copy of an entry in its range.
bool BlockEngine::put_apart() {
    std::size_t words = 0;
    bool high = false;
    for (unsigned k = 0; k < jobs_; ++k) {
        words += parts_[k].words.size();
        high = high || parts_[k].words.has_high_counts();
    }
    if (!total_.make_room(words, high))
        return false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        putting_ = true;
        wake_all();
        done_.wait(lock, [&] { return put_done_ == jobs_; });
    }
    empty(parts_); // read no more; released on one thread, as several would wait on one another
    return true;
}

// Puts the thread's range of the words, in the order of the text, into the run's table: the
// k-th word of part p in the records' lists is that part's entry k.
void BlockEngine::put_range(unsigned thread) {
    const std::size_t words = total_.size();
    const std::size_t begin = words / jobs_ * thread + std::min<std::size_t>(words % jobs_, thread);
    const std::size_t end = begin + words / jobs_ + (thread < words % jobs_ ? 1 : 0);
    std::size_t taken[kMaxJobs] = {}; // each part's words before
    std::size_t at = 0;
    for (std::size_t n = 0; n < recorded_ && at < end; ++n) {
        const Record &r = records_[n];
        for (std::size_t k = 0; k < r.last && at < end; ++k, ++at) {
            const unsigned p = r.parts[k];
            if (at >= begin)
                total_.put_entry(at, parts_[p].words, taken[p]);
            ++taken[p];
        }
    }
}

// The parts' words put into the run's table in the order of the text: walk(put) calls put(p)
// with the part of each word in the order of first appearance, the k-th call for part p
// standing for that part's entry k, and ends early when put returns false.
template <typename Walk> bool BlockEngine::put_words(Walk walk) {
    constexpr std::size_t kPartAhead = 4;
    std::size_t taken[kMaxJobs] = {}; // each part's entries put
    // Words counted into the run's table before are looked up; else every word is new there.
    // The index is made for the fewest distinct words there can be: the parts' words are
    // distinct, but may be the table's.
    const bool look_up = total_.size() != 0;
    std::size_t words = 0;
    for (unsigned k = 0; k < part_count_; ++k)
        words += parts_[k].words.size();
    if (look_up && !total_.reserve(std::max(words, total_.size())))
        return false;
    const bool put = walk([&](unsigned p) {
        const WordCounts &part = parts_[p].words;
        if (taken[p] + kPartAhead < part.size()) // the parts' entries were written elsewhere
            part.prefetch_entry(taken[p] + kPartAhead);
        const bool added =
            look_up ? total_.merge(part, taken[p], taken[p] + 1) : total_.append(part, taken[p]);
        ++taken[p];
        return added;
    });
    empty(parts_); // read no more
    return put;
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

BlockSettings::Sharing sharing_from_environment() {
    const char *text = std::getenv("LEXOMAT_SHARING");
    if (text != nullptr && std::strcmp(text, "tables") == 0)
        return BlockSettings::Sharing::kTables;
    if (text != nullptr && std::strcmp(text, "parts") == 0)
        return BlockSettings::Sharing::kParts;
    return BlockSettings::Sharing::kChosen;
}

} // namespace lexomat
