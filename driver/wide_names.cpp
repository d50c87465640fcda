/*
 * Both conversions ask Windows first for the size, terminating zero included, then for the text,
 * and fail on ill-formed input instead of replacing characters.
 */
#include "wide_names.h"

#include <string>
#include <vector>

#include <windows.h>

namespace lexomat {

int run_with_utf8_arguments(int argc, wchar_t **wargv, int (*program)(int, char **)) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wargv[i], -1, nullptr,
                                             0, nullptr, nullptr);
        // "ab" gives size 3; a failed conversion gives 0 and still gets one byte, for pop_back to
        // take.
        std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wargv[i], -1, &text[0], size,
                                nullptr, nullptr);
        text.pop_back(); // the terminating zero
        arguments.push_back(text);
    }
    // Pointers are taken once arguments has stopped growing, as a reallocation would move the
    // strings.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return program(argc, argv.data());
}

std::FILE *open_wide(const char *path) {
    // An empty path gives 1, so 0 means only failure.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (size <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], size);
    return _wfopen(wide.c_str(), L"rb");
}

} // namespace lexomat
