// The steps that lexomat and lexomat-all share around their word tables: the command line, the
// open in binary mode, the reading of the file in pieces, the closing message, the write of the
// listing, and every fixed message with its exit code. Each program gives its table as a Counter
// (see run_program).
#ifndef LEXOMAT_PROGRAM_H
#define LEXOMAT_PROGRAM_H

#include <cstddef>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <string>

#include <windows.h>
#endif

#include "SIMPSCAN.h"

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
// wide-character name, so that a name in any script opens whatever the ANSI code page.
#ifdef _WIN32
inline std::FILE *open_input(const char *path) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (size <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], size);
    return _wfopen(wide.c_str(), L"rb");
}
#else
inline std::FILE *open_input(const char *path) {
    return std::fopen(path, "rb");
}
#endif

// The file in the pieces that fgets with a buffer of SCAN_LINE_BOUND bytes would deliver: a
// piece ends after a line feed, after SCAN_LINE_BOUND - 1 bytes, or at the end of the file. The
// file is read in large blocks, and each piece is handed out where it stands in the block,
// zero-terminated (the byte behind it is kept aside and put back on the next call). A read error
// drops the piece it falls in, as fgets does.
class PieceReader {
  public:
    enum Result {
        kPiece,     // a piece; more may follow
        kLastPiece, // a piece that ran into the end of the file: the reads are over
        kEnd,       // a read that delivered nothing at the end of the file
        kError,     // a read error
    };

    explicit PieceReader(std::FILE *in) : in_(in) {}
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    // Readable bytes behind every piece's zero byte, for a scan that reads ahead.
    static constexpr std::size_t kSlack = 8;

    // The next piece in *piece (zero-terminated, valid until the next call).
    Result next(unsigned char **piece) {
        buffer_[pos_] = kept_; // the first byte of this piece, where the last one had its zero
        for (;;) {
            const std::size_t left = end_ - pos_;
            const std::size_t look = left < kMaxPiece ? left : kMaxPiece;
            const void *feed = std::memchr(buffer_ + pos_, '\n', look);
            std::size_t size = 0;
            Result result = kPiece;
            if (feed != nullptr) {
                size = static_cast<std::size_t>(static_cast<const unsigned char *>(feed) -
                                                (buffer_ + pos_)) +
                       1;
            } else if (left >= kMaxPiece) {
                size = kMaxPiece;
            } else if (at_end_) {
                size = left;
                result = left == 0 ? kEnd : kLastPiece;
            } else {
                if (!refill())
                    return kError;
                continue;
            }
            *piece = buffer_ + pos_;
            pos_ += size;
            kept_ = buffer_[pos_];
            buffer_[pos_] = 0;
            return result;
        }
    }

  private:
    static constexpr std::size_t kMaxPiece = SCAN_LINE_BOUND - 1;
    static constexpr std::size_t kBlock = 1 << 16;

    // Moves the unread bytes to the front and reads behind them; false on a read error.
    bool refill() {
        const std::size_t left = end_ - pos_;
        std::memmove(buffer_, buffer_ + pos_, left);
        pos_ = 0;
        const std::size_t want = kBlock - left;
        const std::size_t got = std::fread(buffer_ + left, 1, want, in_);
        end_ = left + got;
        if (got < want) {
            if (std::ferror(in_))
                return false;
            at_end_ = true;
        }
        return true;
    }

    std::FILE *in_;
    std::size_t pos_ = 0, end_ = 0; // the unread bytes
    bool at_end_ = false;
    unsigned char kept_ = 0;
    // A block, the zero behind its last piece, and bytes that a scan may read past that zero.
    unsigned char buffer_[kBlock + 1 + kSlack] = {};
};

// The run of a program over its command line, with its table given as a Counter:
//   Ending start()                        makes the table, before the file is read;
//   Ending count(const unsigned char *p)  counts the words of the zero-terminated piece p;
//   Ending finish()                       ends the counting, after the last piece and before
//                                         the closing message;
//   bool write(std::FILE *out)            writes the listing's header and rows; false when it
//                                         knows that the stream lost some;
// start, count and finish return kGoOn, or the ending of the run (the table is then left to the
// Counter's destructor). Writes the listing to out, at most one message to err (after the
// closing message, for a lost listing), and returns the exit code.
template <typename Counter>
int run_program(int argc, char **argv, std::FILE *out, std::FILE *err, Counter &counter) {
    if (argc != 2) {
        std::fputs(kUsage, err);
        return kUsageError;
    }
    std::FILE *input = open_input(argv[1]);
    if (input == nullptr) {
        std::fputs(kOpenFailed, err);
        return kIoOrMemory;
    }
    Ending ending = counter.start();
    if (ending.message == nullptr) {
        PieceReader reader(input);
        for (PieceReader::Result result = PieceReader::kPiece; result == PieceReader::kPiece;) {
            unsigned char *piece = nullptr;
            result = reader.next(&piece);
            if (result == PieceReader::kError) {
                ending = {kReadFailed, kIoOrMemory};
            } else {
                if (result != PieceReader::kEnd)
                    ending = counter.count(piece);
                if (ending.message == nullptr && result != PieceReader::kPiece)
                    ending = counter.finish();
                if (ending.message == nullptr && result == PieceReader::kEnd)
                    std::fputs(kDone, err);
                if (ending.message != nullptr)
                    break;
            }
        }
    }
    std::fclose(input);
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
