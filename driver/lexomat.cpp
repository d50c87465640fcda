// lexomat: makes a frequency dictionary of one text file.
//
// Reads the file line by line, cuts each line into words, counts them in the word table and
// writes the table to standard output. Every outcome ends with at most one fixed message on
// standard error and its exit code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SIMPSCAN.h"
#include "WSTR.h"
#include "streams.h"

namespace {

constexpr int kLineSize = 750; // at most 749 bytes of a line and its zero byte

// The scanner's word buffers go to the table as they are.
static_assert(SCAN_WORD_SIZE == WSTR_WORD_SIZE, "scanner and table agree on the word size");

const char kUsage[] = "\nUsage: lexomat[.exe] filename.ext\n";
const char kOpenFailed[] = "\nError 002: Bad Data or File not Found.";
const char kNoTable[] = "\nError 003: permanent Error\nPlease contact with author\n";
const char kReadFailed[] = "\nError 002: Can't read the String";
const char kNoMemory[] = "\nError 002: No Memory.";
const char kWordRefused[] = "\nError 004: permanent Error\nPlease contact with author\n";
const char kDone[] = "\nProgram terminated succesfully!\n";
const char kWriteFailed[] = "\nError 002: Can't write the Listing";

enum ExitCode { kSuccess = 0, kUsageError = 1, kIoOrMemory = 2, kTableFailed = 3, kWordFailed = 4 };

void message(const char *text) {
    std::fputs(text, stderr);
}

// Writes the listing and its two closing line breaks; fails when standard output lost any of it.
bool write_listing(const WSTR *wordchain) {
    PrintTextOn_WSTR(wordchain, stdout);
    std::puts("\n");
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && !std::ferror(stdout);
}

// The run: the arguments, the reading loop and the listing; returns the exit code.
int run(int argc, char **argv) {
    static unsigned char mainstring[kLineSize];
    WSTR *wordchain = nullptr;
    int iMax = 0;
    unsigned char *str = nullptr;

    if (argc != 2) {
        message(kUsage);
        return kUsageError;
    }
    // Binary mode: a Windows text-mode read would end the file at its first byte 0x1A and drop
    // the rest unseen. A carriage return separates words like a line feed, so CRLF lines count
    // the same words either way.
    std::FILE *fInput = lexomat::open_stream(argv[1], "rb");
    if (fInput == nullptr) {
        message(kOpenFailed);
        return kIoOrMemory;
    }
    if (icreate_WSTR(&wordchain) != WSTR_DONE) {
        lexomat::close_stream(fInput);
        message(kNoTable);
        return kTableFailed;
    }

    for (;;) {
        // The end-of-file test before a read: a last line without a line break ends here,
        // without the closing message.
        if (std::feof(fInput)) {
            lexomat::close_stream(fInput);
            break;
        }
        int index = 0;
        std::memset(mainstring, 0, sizeof mainstring);
        if (std::fgets(reinterpret_cast<char *>(mainstring), kLineSize, fInput) == nullptr) {
            if (std::feof(fInput)) {
                lexomat::close_stream(fInput);
                message(kDone);
                break;
            }
            idelete_WSTR(&wordchain);
            lexomat::close_stream(fInput);
            message(kReadFailed);
            return kIoOrMemory;
        }
        for (;;) {
            const short iValueStr = sValid_Word_s(&str, mainstring, &index);
            if (iValueStr == SCAN_NO_MEMORY) {
                idelete_WSTR(&wordchain);
                message(kNoMemory);
                lexomat::close_stream(fInput);
                return kIoOrMemory;
            }
            if (iValueStr != SCAN_DONE)
                break; // the line is done
            if (str[0] != 0) {
                const int iStatus = ichecking_word_s(wordchain, &iMax, str);
                if (iStatus != WSTR_DONE && iStatus != WSTR_NO_WORD) {
                    std::free(str);
                    idelete_WSTR(&wordchain);
                    lexomat::close_nonstandard_streams();
                    message(kWordRefused);
                    return kWordFailed;
                }
            }
            std::free(str);
            str = nullptr;
        }
    }

    const bool written = write_listing(wordchain);
    if (!written)
        message(kWriteFailed);
    idelete_WSTR(&wordchain);
    return written ? kSuccess : kIoOrMemory;
}

} // namespace

#ifdef _WIN32
// main would get its arguments in the ANSI code page, which cannot name every file; wmain gets
// them whole, and the run sees them in UTF-8.
extern "C" int wmain(int argc, wchar_t **argv) {
    return lexomat::run_with_utf8_arguments(argc, argv, run);
}
#else
int main(int argc, char **argv) {
    return run(argc, argv);
}
#endif
