// Bytes shown readably in a test's or a fuzz target's message.
#ifndef LEXOMAT_TESTS_HEX_DUMP_H
#define LEXOMAT_TESTS_HEX_DUMP_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace lexomat_test {

// The bytes from `from` on, with everything outside printable ASCII (and the backslash) written
// as \xNN; cut after `most` bytes, which "..." then marks.
inline std::string printable(const std::string &bytes, std::size_t from = 0,
                             std::size_t most = std::string::npos) {
    std::string out;
    const std::size_t end = bytes.size() - from > most ? from + most : bytes.size();
    for (std::size_t k = from; k < end; ++k) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return end < bytes.size() ? out + "..." : out;
}

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_HEX_DUMP_H
