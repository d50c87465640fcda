// The row writer (row_writer.h). The chunks of rows are numbered; chunk c is formatted in buffer
// c % buffers_ once chunk c - buffers_ has been written from it, by whichever helper takes it
// next, and written by the calling thread when its turn comes. The helpers start with the
// buffers, so that a thread that cannot be had ends the run as a block that cannot be had does.
#include "row_writer.h"

#include <cstdlib>

#include "start_thread.h"

namespace lexomat {
namespace {

constexpr std::size_t kChunkBytes = RowWriter::kChunkRows * WordCounts::kRowBound;

} // namespace

RowWriter::~RowWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    written_.notify_all();
    for (unsigned k = 0; k < started_; ++k)
        helpers_[k].join();
    std::free(bytes_);
}

bool RowWriter::make(std::size_t rows, unsigned threads) {
    if (threads < 2 || rows < kLeastRows)
        return true;
    threads_ = threads < kMostThreads ? threads : kMostThreads;
    buffers_ = 2 * std::size_t{threads_};
    bytes_ = static_cast<char *>(std::calloc(buffers_, kChunkBytes));
    if (bytes_ == nullptr)
        return false;
    for (; started_ < threads_; ++started_)
        if (!start_thread(&helpers_[started_], [this] { format(); }))
            return false;
    return true;
}

// Where chunk c is formatted, and its rows.
char *RowWriter::buffer(std::size_t c) const {
    return bytes_ + c % buffers_ * kChunkBytes;
}

// A helper: once the rows are given, it formats the next chunk whenever its buffer is free,
// until every chunk is taken or the writing stops.
void RowWriter::format() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        written_.wait(lock, [&] {
            return stop_ || (words_ != nullptr && (next_ == chunks_ || next_ < done_ + buffers_));
        });
        if (stop_ || next_ == chunks_)
            return;
        const std::size_t c = next_++;
        lock.unlock();
        const std::size_t rows = words_->size(), first = c * kChunkRows;
        const std::size_t last = rows - first < kChunkRows ? rows : first + kChunkRows;
        char *const bytes = buffer(c);
        const char *const end = words_->format_rows(bytes, first, last, order_, spelling_);
        lock.lock();
        ready_[c % buffers_] = {c + 1, static_cast<std::size_t>(end - bytes)};
        formatted_.notify_all();
    }
}

bool RowWriter::write(std::FILE *out, const WordCounts &words, const std::uint32_t *order,
                      const WordCounts::Spelling *spelling) {
    if (started_ == 0)
        return words.write_rows(out, order, spelling);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        order_ = order;
        spelling_ = spelling;
        chunks_ = (words.size() + kChunkRows - 1) / kChunkRows;
        words_ = &words;
    }
    written_.notify_all();
    bool wrote = true;
    for (std::size_t c = 0; c < chunks_ && wrote; ++c) {
        std::unique_lock<std::mutex> lock(mutex_);
        const Ready &ready = ready_[c % buffers_];
        formatted_.wait(lock, [&] { return ready.chunk == c + 1; });
        const std::size_t size = ready.size;
        lock.unlock();
        wrote = std::fwrite(buffer(c), 1, size, out) == size;
        lock.lock();
        done_ = c + 1;
        stop_ = !wrote;
        written_.notify_all();
    }
    return wrote;
}

} // namespace lexomat
