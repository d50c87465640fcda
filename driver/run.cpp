// The run: reads the file line by line, cuts each line into words, counts them in the word table
// and writes the table out. Every outcome ends with at most one fixed message and its exit code.
#include "run.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <string>

#include <windows.h>
#endif

#include "SIMPSCAN.h"
#include "WSTR.h"

namespace lexomat {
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

// Opens the input in binary mode: a Windows text-mode read would end the file at its first byte
// 0x1A and drop the rest unseen. A carriage return separates words like a line feed, so CRLF
// lines count the same words either way. On Windows the UTF-8 path is opened by its
// wide-character name, so that a name in any script opens whatever the ANSI code page.
#ifdef _WIN32
std::FILE *open_input(const char *path) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (size <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], size);
    return _wfopen(wide.c_str(), L"rb");
}
#else
std::FILE *open_input(const char *path) {
    return std::fopen(path, "rb");
}
#endif

// Writes the listing and its two closing line breaks; fails when the stream lost any of it.
bool write_listing(const WSTR *wordchain, std::FILE *out) {
    PrintTextOn_WSTR(wordchain, out);
    std::fputs("\n\n", out);
    const bool flushed = std::fflush(out) == 0;
    return flushed && !std::ferror(out);
}

} // namespace

int run(int argc, char **argv, std::FILE *out, std::FILE *err) {
    static unsigned char mainstring[kLineSize];
    WSTR *wordchain = nullptr;
    int iMax = 0;
    unsigned char *str = nullptr;

    if (argc != 2) {
        std::fputs(kUsage, err);
        return kUsageError;
    }
    std::FILE *fInput = open_input(argv[1]);
    if (fInput == nullptr) {
        std::fputs(kOpenFailed, err);
        return kIoOrMemory;
    }
    if (icreate_WSTR(&wordchain) != WSTR_DONE) {
        std::fclose(fInput);
        std::fputs(kNoTable, err);
        return kTableFailed;
    }

    for (;;) {
        // The end-of-file test before a read: a last line without a line break ends here,
        // without the closing message.
        if (std::feof(fInput)) {
            std::fclose(fInput);
            break;
        }
        int index = 0;
        std::memset(mainstring, 0, sizeof mainstring);
        if (std::fgets(reinterpret_cast<char *>(mainstring), kLineSize, fInput) == nullptr) {
            if (std::feof(fInput)) {
                std::fclose(fInput);
                std::fputs(kDone, err);
                break;
            }
            idelete_WSTR(&wordchain);
            std::fclose(fInput);
            std::fputs(kReadFailed, err);
            return kIoOrMemory;
        }
        for (;;) {
            const short iValueStr = sValid_Word_s(&str, mainstring, &index);
            if (iValueStr == SCAN_NO_MEMORY) {
                idelete_WSTR(&wordchain);
                std::fputs(kNoMemory, err);
                std::fclose(fInput);
                return kIoOrMemory;
            }
            if (iValueStr != SCAN_DONE)
                break; // the line is done
            if (str[0] != 0) {
                const int iStatus = ichecking_word_s(wordchain, &iMax, str);
                if (iStatus != WSTR_DONE && iStatus != WSTR_NO_WORD) {
                    std::free(str);
                    idelete_WSTR(&wordchain);
                    std::fclose(fInput); // the one stream open besides the standard ones
                    std::fputs(kWordRefused, err);
                    return kWordFailed;
                }
            }
            std::free(str);
            str = nullptr;
        }
    }

    const bool written = write_listing(wordchain, out);
    if (!written)
        std::fputs(kWriteFailed, err);
    idelete_WSTR(&wordchain);
    return written ? kSuccess : kIoOrMemory;
}

} // namespace lexomat
