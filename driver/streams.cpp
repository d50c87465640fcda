/*
 * Keeps a small table of open files: open_stream puts a new stream in the first empty slot,
 * close_stream empties that slot, and close_nonstandard_streams closes whatever is left. A stream
 * from here that is closed by plain fclose would stay in the table and be closed a second time.
 * The table has no lock, so calls must not overlap between threads.
 */
#include "streams.h"

#include <cerrno>

#ifdef _WIN32
#include <string>
#include <vector>

#include <windows.h>
#endif

namespace lexomat {
namespace {

// The driver keeps one input open at a time; a few slots leave room to spare.
constexpr int kMaxStreams = 8;
std::FILE *open_streams[kMaxStreams];

#ifdef _WIN32
// UTF-8 to UTF-16; false when the text is no valid UTF-8.
bool widen(const char *text, std::wstring &wide) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    // The size counts the terminating zero, so even an empty text gives 1, and 0 means failure.
    if (size <= 0)
        return false;
    wide.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], size);
    wide.pop_back(); // the terminating zero
    return true;
}

std::FILE *open_file(const char *path, const char *mode) {
    std::wstring wide_path, wide_mode;
    if (!widen(path, wide_path) || !widen(mode, wide_mode))
        return nullptr;
    return _wfopen(wide_path.c_str(), wide_mode.c_str());
}
#else
std::FILE *open_file(const char *path, const char *mode) {
    return std::fopen(path, mode);
}
#endif

} // namespace

std::FILE *open_stream(const char *path, const char *mode) {
    for (std::FILE *&slot : open_streams) {
        if (slot == nullptr) {
            // A failed open stores null, so the slot stays free for the next call.
            slot = open_file(path, mode);
            return slot;
        }
    }
    // A full table fails with null and errno set, as fopen does.
    errno = EMFILE;
    return nullptr;
}

int close_stream(std::FILE *stream) {
    for (std::FILE *&slot : open_streams) {
        if (slot == stream) {
            // Emptied before fclose: even when fclose fails, the stream may not be used or closed
            // again.
            slot = nullptr;
            break;
        }
    }
    return std::fclose(stream);
}

void close_nonstandard_streams() {
    for (std::FILE *&slot : open_streams) {
        if (slot != nullptr) {
            std::fclose(slot);
            slot = nullptr;
        }
    }
}

#ifdef _WIN32
int run_with_utf8_arguments(int argc, wchar_t **wargv, int (*program)(int, char **)) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wargv[i], -1, nullptr,
                                             0, nullptr, nullptr);
        std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wargv[i], -1, &text[0], size,
                                nullptr, nullptr);
        text.pop_back(); // the terminating zero
        arguments.push_back(text);
    }
    // Pointers are taken only once arguments has stopped growing, since a reallocation could move
    // the strings.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return program(argc, argv.data());
}
#endif

} // namespace lexomat
