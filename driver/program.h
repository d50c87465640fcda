// The steps that lexomat and lexomat-all share around their word tables: the open in binary
// mode, the reading of each file in large blocks, the closing message, the write of the listing,
// and every fixed message with its exit code. Each program gives its table as a Counter (see
// run_files), and byte_rule_cut and for_each_piece give the pieces of lexomat's reading.
#ifndef LEXOMAT_PROGRAM_H
#define LEXOMAT_PROGRAM_H

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "SIMPSCAN.h"
#include "word_scan.h"

#ifdef _WIN32
#include "wide_names.h"
#endif

namespace lexomat {

inline constexpr char kUsage[] = "\nUsage: lexomat[.exe] filename.ext\n";
inline constexpr char kOpenFailed[] = "\nError 002: Bad Data or File not Found.";
inline constexpr char kNoTable[] = "\nError 003: permanent Error\nPlease contact with author\n";
inline constexpr char kReadFailed[] = "\nError 002: Can't read the String";
inline constexpr char kNoMemory[] = "\nError 002: No Memory.";
inline constexpr char kWordRefused[] = "\nError 004: permanent Error\nPlease contact with author\n";
inline constexpr char kDone[] = "\nProgram terminated succesfully!\n";
inline constexpr char kWriteFailed[] = "\nError 002: Can't write the Listing";

enum ExitCode { kSuccess = 0, kUsageError = 1, kIoOrMemory = 2, kTableFailed = 3, kWordFailed = 4 };

// How a run ends early: its message and exit code; no message means it goes on.
struct Ending {
    const char *message;
    int exit_code;
};
inline constexpr Ending kGoOn = {nullptr, kSuccess};

// Opens the input in binary mode: a Windows text-mode read would end the file at its first byte
// 0x1A and drop the rest unseen. A carriage return separates words like a line feed, so CRLF
// lines count the same words either way. On Windows the UTF-8 path is opened by its
// wide-character name (wide_names.h).
inline std::FILE *open_input(const char *path) {
#ifdef _WIN32
    return open_wide(path);
#else
    return std::fopen(path, "rb");
#endif
}

// ---- The pieces of the byte rule --------------------------------------------------------------
// A file is cut into the pieces that fgets with a buffer of SCAN_LINE_BOUND bytes would deliver:
// a piece ends after a line feed, after kMaxPiece bytes, or at the end of the file.

inline constexpr std::size_t kMaxPiece = SCAN_LINE_BOUND - 1;

// The bytes of a block up to and with its last line feed; 0 when it has none.
inline std::size_t through_last_line_feed(const unsigned char *block, std::size_t size) {
    std::size_t line = size;
    while (line > 0 && block[line - 1] != '\n')
        --line;
    return line;
}

// The longest prefix of a block that starts where a piece starts and ends where one ends: up to
// its last line feed, and the whole pieces of kMaxPiece bytes behind it (from the block's start
// when it has none).
inline std::size_t byte_rule_cut(const unsigned char *block, std::size_t size) {
    const std::size_t line = through_last_line_feed(block, size);
    return line + (size - line) / kMaxPiece * kMaxPiece;
}

// Hands every piece of a block that ends where a piece ends to piece(const unsigned char *),
// zero-terminated, and returns the first ending it gives other than kGoOn. Only the block's own
// bytes are written to: the zero behind a piece stands in for the first byte of the next one
// until that piece is handed out, and the block's last piece is handed out as a copy. Every
// piece has kScanSlack readable bytes behind its zero (take_key reads ahead): the block must
// have them behind its size, as BlockReader's has.
template <typename Piece>
inline Ending for_each_piece(unsigned char *block, std::size_t size, Piece piece) {
    unsigned char last[SCAN_LINE_BOUND + kScanSlack] = {};
    for (std::size_t at = 0; at < size;) {
        const std::size_t left = size - at;
        const std::size_t look = left < kMaxPiece ? left : kMaxPiece;
        const void *feed = std::memchr(block + at, '\n', look);
        const std::size_t n =
            feed != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char *>(feed) - block) - at +
                      1
                : look;
        // The byte behind the piece is zero while the piece is handed out.
        if (n == left)
            std::memcpy(last, block + at, n);
        unsigned char *line = n < left ? block + at : last;
        const unsigned char kept = line[n];
        line[n] = 0;
        const Ending ending = piece(static_cast<const unsigned char *>(line));
        line[n] = kept;
        if (ending.message != nullptr)
            return ending;
        at += n;
    }
    return kGoOn;
}

// ---- Reading ----------------------------------------------------------------------------------

// Where a block is read: capacity bytes, and kScanSlack readable bytes behind them (see
// for_each_piece).
struct BlockRoom {
    unsigned char *bytes;
    std::size_t capacity;
};

// A file read in large blocks: fill() reads behind the bytes still held until the block is full
// or the file ends, move_on() lets go of the bytes counted, the rest moved to the start of the
// next block's room, keep() of the bytes behind those a run of letters still needs.
class BlockReader {
  public:
    BlockReader(std::FILE *in, BlockRoom room) : in_(in), room_(room) {}
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    // One read; false on a read error (the bytes it got are not held).
    bool fill() {
        unsigned char *const buffer = room_.bytes;
        const std::size_t want = room_.capacity - size_;
        const std::size_t got = std::fread(buffer + size_, 1, want, in_);
        if (got < want) {
            if (std::ferror(in_))
                return false;
            at_end_ = true;
        }
        const std::size_t line = through_last_line_feed(buffer + size_, got);
        tail_ = ((line > 0 ? 0 : tail_) + got - line) % kMaxPiece;
        size_ += got;
        return true;
    }

    unsigned char *data() { return room_.bytes; }
    std::size_t size() const { return size_; }
    bool full() const { return size_ == room_.capacity; }
    bool at_end() const { return at_end_; }

    // The next block is read in room (this one's own, or one with room for the rest), which
    // starts with the bytes behind the first n.
    void move_on(std::size_t n, BlockRoom room) {
        std::memmove(room.bytes, room_.bytes + n, size_ - n);
        size_ -= n;
        room_ = room;
    }
    // The block goes on in room, a larger one that holds its bytes already.
    void grown(BlockRoom room) { room_ = room; }
    void keep(std::size_t n) { size_ = n; }

    // Whether fgets, reading the whole file in pieces, meets its end with a read that delivers
    // nothing: the file is empty, or its last piece ends with a line feed or fills the buffer.
    bool ends_at_a_read() const { return tail_ == 0; }

  private:
    std::FILE *in_;
    BlockRoom room_;
    std::size_t size_ = 0;
    std::size_t tail_ = 0; // the bytes read behind the last line feed, modulo kMaxPiece
    bool at_end_ = false;
};

// The room of a run that counts each block before the next is read: one block, used again.
class OneBlock {
  public:
    static constexpr std::size_t kBlock = 1 << 16;

    bool room(std::size_t, BlockRoom *room) {
        *room = {buffer_, kBlock};
        return true;
    }
    // Never called: a full block of kBlock bytes holds a place to cut or to shrink.
    bool grow(std::size_t, BlockRoom *) { return false; }

  private:
    unsigned char buffer_[kBlock + kScanSlack] = {};
};

// Counts the file with the counter's rule: each block is cut where no word spans
// (counter.cut), and its front counted (counter.count) while the rest goes on to the next
// block; a block that holds no such place is one run of letters, cut down to the bytes its word
// needs (counter.shrink), or, when that leaves it whole, read on in a larger block
// (counter.grow). counter.room gives each block its room. Sets *ends_at_a_read
// (BlockReader::ends_at_a_read).
template <typename Counter>
Ending count_file(std::FILE *in, Counter &counter, bool *ends_at_a_read) {
    constexpr Ending kOutOfMemory = {kNoMemory, kIoOrMemory};
    BlockRoom room{};
    if (!counter.room(0, &room))
        return kOutOfMemory;
    BlockReader reader(in, room);
    for (;;) {
        if (!reader.fill())
            return {kReadFailed, kIoOrMemory};
        const std::size_t size = reader.size();
        const std::size_t cut = reader.at_end() ? size : counter.cut(reader.data(), size);
        if (cut == 0 && reader.full()) {
            const std::size_t kept = counter.shrink(reader.data(), size);
            if (kept < size)
                reader.keep(kept);
            else if (counter.grow(size, &room))
                reader.grown(room);
            else
                return kOutOfMemory;
            continue;
        }
        const Ending ending = counter.count(reader.data(), cut, reader.at_end());
        if (ending.message != nullptr)
            return ending;
        if (reader.at_end()) {
            *ends_at_a_read = reader.ends_at_a_read();
            return kGoOn;
        }
        if (!counter.room(size - cut, &room))
            return kOutOfMemory;
        reader.move_on(cut, room);
    }
}

// The run of a program over its file_count files, named in order by files (*files the name at
// hand, ++files the next: a pointer into an array, or lexomat-all's FileWalk), with its table
// given as a Counter:
//   Ending start()                     makes the table, once the first file is open;
//   size_t cut(const unsigned char *block, size_t size), size_t shrink(...)
//                                      see count_file;
//   bool room(size_t rest, BlockRoom *room), bool grow(size_t size, BlockRoom *room)
//                                      the room of the next block, for at least rest bytes,
//                                      or the block's own, larger than size with its bytes
//                                      kept (OneBlock); false when memory ran out;
//   Ending count(unsigned char *block, size_t size, bool at_end)
//                                      counts the words of a block that ends where no word
//                                      spans (its first size bytes may be written to, the
//                                      rest behind them not), the file's last when at_end;
//   Ending finish()                    ends the counting, after the last file and before the
//                                      closing message;
//   bool write(std::FILE *out)         writes the listing's header and rows; false when it knows
//                                      that the stream lost some;
// start, count and finish return kGoOn, or the ending of the run (the table is then left to the
// Counter's destructor). The closing message follows the last file. Writes the listing to out,
// at most one message to err (after the closing message, for a lost listing), and returns the
// exit code.
template <typename Files, typename Counter>
int run_files(Files files, std::size_t file_count, std::FILE *out, std::FILE *err,
              Counter &counter) {
    Ending ending = kGoOn;
    bool ends_at_a_read = false;
    for (std::size_t f = 0; f < file_count && ending.message == nullptr; ++f) {
        std::FILE *input = open_input(*files);
        ++files;
        if (input == nullptr) {
            std::fputs(kOpenFailed, err);
            return kIoOrMemory;
        }
        if (f == 0)
            ending = counter.start();
        if (ending.message == nullptr)
            ending = count_file(input, counter, &ends_at_a_read);
        if (ending.message == nullptr && f + 1 == file_count) {
            ending = counter.finish();
            if (ending.message == nullptr && ends_at_a_read)
                std::fputs(kDone, err);
        }
        std::fclose(input);
    }
    if (ending.message != nullptr) {
        std::fputs(ending.message, err);
        return ending.exit_code;
    }
    bool written = counter.write(out);
    std::fputs("\n\n", out);
    written = std::fflush(out) == 0 && written && !std::ferror(out);
    if (!written)
        std::fputs(kWriteFailed, err);
    return written ? kSuccess : kIoOrMemory;
}

} // namespace lexomat

#endif // LEXOMAT_PROGRAM_H
