// The row writer (row_writer.h). The chunks of rows are numbered; chunk c is formatted in buffer
// c % buffers_ once chunk c - buffers_ has been written from it, by whichever thread takes it
// next, and written by the calling thread when its turn comes.
#include "row_writer.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace lexomat {
namespace {

constexpr std::size_t kChunkBytes = RowWriter::kChunkRows * WordCounts::kRowBound;

} // namespace

RowWriter::~RowWriter() {
    std::free(bytes_);
}

bool RowWriter::make(std::size_t rows, unsigned threads) {
    if (threads < 2 || rows < kLeastRows)
        return true;
    threads_ = threads < kMostThreads ? threads : kMostThreads;
    buffers_ = 2 * std::size_t{threads_};
    bytes_ = static_cast<char *>(std::calloc(buffers_, kChunkBytes));
    return bytes_ != nullptr;
}

bool RowWriter::write(std::FILE *out, const WordCounts &words, const std::uint32_t *order,
                      const WordCounts::Spelling *spelling) {
    if (bytes_ == nullptr)
        return words.write_rows(out, order, spelling);
    const std::size_t rows = words.size();
    const std::size_t chunks = (rows + kChunkRows - 1) / kChunkRows;
    std::mutex mutex;
    std::condition_variable formatted, written;
    std::size_t next = 0, done = 0; // the next chunk to take, the chunks written
    bool stop = false;              // the stream failed
    struct Buffer {
        std::size_t chunk = 0; // the chunk formatted in it, plus one; 0: none
        std::size_t size = 0;
    } ready[2 * kMostThreads];
    auto format = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            written.wait(lock, [&] { return stop || next == chunks || next < done + buffers_; });
            if (stop || next == chunks)
                return;
            const std::size_t c = next++;
            lock.unlock();
            char *const buffer = bytes_ + c % buffers_ * kChunkBytes;
            const std::size_t first = c * kChunkRows;
            const std::size_t last = rows - first < kChunkRows ? rows : first + kChunkRows;
            const char *const end = words.format_rows(buffer, first, last, order, spelling);
            lock.lock();
            ready[c % buffers_] = {c + 1, static_cast<std::size_t>(end - buffer)};
            formatted.notify_all();
        }
    };
    // A thread that cannot be had leaves its chunks to the others; with none, this thread
    // writes the rows alone.
    std::thread helpers[kMostThreads];
    unsigned started = 0;
    for (; started < threads_; ++started) {
#if defined(__cpp_exceptions)
        try {
#endif
            helpers[started] = std::thread(format);
#if defined(__cpp_exceptions)
        } catch (...) {
            break;
        }
#endif
    }
    if (started == 0)
        return words.write_rows(out, order, spelling);
    bool ok = true;
    for (std::size_t c = 0; c < chunks && ok; ++c) {
        std::unique_lock<std::mutex> lock(mutex);
        const Buffer &buffer = ready[c % buffers_];
        formatted.wait(lock, [&] { return buffer.chunk == c + 1; });
        lock.unlock();
        const char *const bytes = bytes_ + c % buffers_ * kChunkBytes;
        ok = std::fwrite(bytes, 1, buffer.size, out) == buffer.size;
        lock.lock();
        done = c + 1;
        stop = !ok;
        written.notify_all();
    }
    for (unsigned k = 0; k < started; ++k)
        helpers[k].join();
    return ok;
}

} // namespace lexomat
