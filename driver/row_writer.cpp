// The row writer (row_writer.h). The chunks of rows are numbered; chunk c is formatted in buffer
// c % buffers_ once chunk c - buffers_ has been written from it, by whichever helper takes it
// next, and written by the calling thread when its turn comes. The helpers start with the
// buffers, so that a thread that cannot be had ends the run as a block that cannot be had does.
// Without helpers a table's rows are written by its write_rows, and rows given in chunks are
// formatted one chunk after another in one buffer.
#include "row_writer.h"

#include <cassert>
#include <cstdlib>

#include "start_thread.h"

namespace lexomat {
namespace {

constexpr std::size_t kChunkBytes = RowWriter::kChunkRows * WordCounts::kRowBound;

// A table's rows, in order of first appearance or in the order given, cut in chunks.
class TableChunks final : public RowChunks {
  public:
    TableChunks(const WordCounts &words, const std::uint32_t *order)
        : words_(words), order_(order) {}
    std::size_t rows() const override { return words_.size(); }
    std::size_t chunks() const override {
        return (words_.size() + RowWriter::kChunkRows - 1) / RowWriter::kChunkRows;
    }
    char *format(std::size_t c, char *p, const WordCounts::Spelling *spelling) const override {
        const std::size_t size = words_.size(), first = c * RowWriter::kChunkRows;
        const std::size_t last =
            size - first < RowWriter::kChunkRows ? size : first + RowWriter::kChunkRows;
        return words_.format_rows(p, first, last, order_, spelling);
    }

  private:
    const WordCounts &words_;
    const std::uint32_t *order_;
};

} // namespace

RowWriter::~RowWriter() {
    end_helpers();
    std::free(bytes_);
}

// Stops the helpers and waits for them to end.
void RowWriter::end_helpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    written_.notify_all();
    for (unsigned k = 0; k < started_; ++k)
        helpers_[k].join();
    started_ = 0;
}

bool RowWriter::make(std::size_t rows, unsigned threads, bool chunked) {
    if (threads < 2 || rows < kLeastRows) {
        if (!chunked)
            return true;
        buffers_ = 1;
        bytes_ = static_cast<char *>(std::calloc(1, kChunkBytes));
        return bytes_ != nullptr;
    }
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
            return stop_ || (chunked_ != nullptr && (next_ == chunks_ || next_ < done_ + buffers_));
        });
        if (stop_ || next_ == chunks_)
            return;
        const std::size_t c = next_++;
        lock.unlock();
        char *const bytes = buffer(c);
        const char *const end = chunked_->format(c, bytes, spelling_);
        lock.lock();
        ready_[c % buffers_] = {c + 1, static_cast<std::size_t>(end - bytes)};
        formatted_.notify_all();
    }
}

bool RowWriter::write(std::FILE *out, const WordCounts &words, const std::uint32_t *order,
                      const WordCounts::Spelling *spelling) {
    if (started_ == 0 && bytes_ == nullptr)
        return words.write_rows(out, order, spelling);
    return write(out, TableChunks(words, order), spelling);
}

bool RowWriter::write(std::FILE *out, const RowChunks &chunks,
                      const WordCounts::Spelling *spelling) {
    if (started_ == 0) { // one buffer, the chunks formatted here
        assert(bytes_ != nullptr && "made for chunked rows");
        bool wrote = true;
        for (std::size_t c = 0; c < chunks.chunks() && wrote; ++c) {
            const auto size = static_cast<std::size_t>(chunks.format(c, bytes_, spelling) - bytes_);
            wrote = std::fwrite(bytes_, 1, size, out) == size;
        }
        return wrote;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spelling_ = spelling;
        chunks_ = chunks.chunks();
        chunked_ = &chunks;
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
    end_helpers(); // none is left formatting from the chunks, which may go now
    return wrote;
}

} // namespace lexomat
