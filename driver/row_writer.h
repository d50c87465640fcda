// The rows of a large listing formatted on several threads at once and written in their order by
// the calling thread: a thread takes the next chunk of rows whenever a buffer is free, so that
// a listing of millions of rows is written at about the speed the stream takes it.
#ifndef LEXOMAT_ROW_WRITER_H
#define LEXOMAT_ROW_WRITER_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "word_counts.h"

namespace lexomat {

// The rows of a listing in chunks, formatted each on its own: chunk c holds at most
// RowWriter::kChunkRows rows, at most WordCounts::kRowBound bytes a row.
class RowChunks {
  public:
    virtual std::size_t rows() const = 0;
    virtual std::size_t chunks() const = 0;
    // Formats chunk c from p on; returns its end.
    virtual char *format(std::size_t c, char *p, const WordCounts::Spelling *spelling) const = 0;

  protected:
    ~RowChunks() = default;
};

class RowWriter {
  public:
    // Rows a chunk: a chunk is handed on under the lock, and much smaller ones make the threads
    // wait on one another more than they format.
    static constexpr std::size_t kChunkRows = 16384;
    // The most threads that format rows: more would take memory for buffers and gain little,
    // once the stream is what the rows wait for.
    static constexpr unsigned kMostThreads = 8;
    // Fewer rows are written by one thread: starting threads would cost more than they save.
    static constexpr std::size_t kLeastRows = std::size_t{1} << 16;

    RowWriter() = default;
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;
    ~RowWriter();

    // Buffers for the rows of `rows` words and `threads` threads to format them (2 and up, at
    // most kMostThreads), made only when there are at least kLeastRows rows; else, for rows
    // given in chunks (`chunked`), one buffer. False when memory ran out or a thread could not
    // be had. Without threads write writes the rows on the calling thread alone.
    bool make(std::size_t rows, unsigned threads, bool chunked);

    // Writes the rows of the table as its write_rows does, or the chunks' in their order, once;
    // false when the stream took less than it was given.
    bool write(std::FILE *out, const WordCounts &words, const std::uint32_t *order,
               const WordCounts::Spelling *spelling);
    bool write(std::FILE *out, const RowChunks &chunks, const WordCounts::Spelling *spelling);

  private:
    struct Ready {
        std::size_t chunk = 0; // the chunk formatted in a buffer, plus one; 0: none
        std::size_t size = 0;  // its bytes
    };

    char *buffer(std::size_t c) const;
    void format();
    void end_helpers();

    unsigned threads_ = 0, started_ = 0;
    std::size_t buffers_ = 0; // twice the threads, or one, each for a chunk of rows
    char *bytes_ = nullptr;
    std::thread helpers_[kMostThreads];

    // Shared with the helpers, under mutex_: the rows to write (none until chunked_ is set), the
    // next chunk to take, the chunks written, each buffer's chunk.
    std::mutex mutex_;
    std::condition_variable formatted_, written_;
    const RowChunks *chunked_ = nullptr;
    const WordCounts::Spelling *spelling_ = nullptr;
    std::size_t chunks_ = 0, next_ = 0, done_ = 0;
    bool stop_ = false; // the writer is done, or the stream failed
    Ready ready_[2 * kMostThreads];
};

} // namespace lexomat

#endif // LEXOMAT_ROW_WRITER_H
