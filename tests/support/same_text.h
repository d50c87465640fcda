// Two outputs compared as a failing test can afford to show them, however large: their sizes,
// a hash of each and the first line in which they differ, never the whole texts nor a line by
// line diff of them (GoogleTest's diff of two strings takes memory that grows with the square of
// their lines).
#ifndef LEXOMAT_TESTS_SAME_TEXT_H
#define LEXOMAT_TESTS_SAME_TEXT_H

#include "hex_dump.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lexomat_test {

// The 64-bit FNV-1a hash of the bytes. Its product wraps around by design; clang's integer
// checks are told so.
#if defined(__clang__)
__attribute__((no_sanitize("integer")))
#endif
inline std::uint64_t
fnv1a(const std::string &bytes) {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return hash;
}

// Empty when the texts are equal; else what tells them apart, in a few lines: the sizes and
// hashes, and the first differing line of each (numbered from 1), cut to 200 bytes.
inline std::string text_difference(const std::string &got, const std::string &want) {
    if (got == want)
        return "";
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const std::size_t line_start = at == 0 ? 0 : got.rfind('\n', at - 1) + 1;
    std::size_t line = 1;
    for (std::size_t k = 0; k < line_start; ++k)
        line += got[k] == '\n';
    const auto line_of = [line_start](const std::string &text) {
        if (line_start >= text.size())
            return std::string("(the text ends before it)");
        const std::size_t end = text.find('\n', line_start);
        const std::size_t length = (end == std::string::npos ? text.size() : end + 1) - line_start;
        return printable(text.substr(line_start, length), 0, 200);
    };
    char head[160];
    std::snprintf(head, sizeof head,
                  "%zu bytes (hash %016llx), expected %zu bytes (hash %016llx); first difference "
                  "at byte %zu, in line %zu:",
                  got.size(), static_cast<unsigned long long>(fnv1a(got)), want.size(),
                  static_cast<unsigned long long>(fnv1a(want)), at, line);
    return std::string(head) + "\n  got:      " + line_of(got) + "\n  expected: " + line_of(want);
}

} // namespace lexomat_test

// Expects two texts to be equal, failing with text_difference's few lines and the message
// streamed after it.
#define LEXOMAT_EXPECT_SAME_TEXT(got, want)                                                        \
    if (const std::string lexomat_difference_ = ::lexomat_test::text_difference((got), (want));    \
        lexomat_difference_.empty()) {                                                             \
    } else                                                                                         \
        ADD_FAILURE() << lexomat_difference_ << "\n  of "

#endif // LEXOMAT_TESTS_SAME_TEXT_H
