// Helpers shared by the tests of the two word scanners (SIMPSCAN.h): guarded line buffers, the
// check of a delivered word buffer, and a scan of a whole line to its end.
#ifndef LEXOMAT_TESTS_SCAN_SUPPORT_H
#define LEXOMAT_TESTS_SCAN_SUPPORT_H

#include "SIMPSCAN.h"
#include "guarded_bytes.h"
#include "hex_dump.h"
#include "named_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace scan_support {

// Either scanner behind one signature: sValid_Word_s itself, or sValid_Word bound to a language
// and a code table.
using Scanner = std::function<short(unsigned char **, const unsigned char *, int *)>;

using lexomat_test::GuardedBytes;
using lexomat_test::printable;

// sValid_Word bound to a language and a code table.
inline Scanner letters(int language, int code_table) {
    return [language, code_table](unsigned char **str, const unsigned char *line, int *index) {
        return sValid_Word(str, line, index, language, code_table);
    };
}

// A scanner with the name its parameterised cases carry, and both scanners so named:
// sValid_Word_s, and sValid_Word for both languages in code table 1251.
struct NamedScanner {
    const char *name;
    Scanner scan;
};

inline void PrintTo(const NamedScanner &s, std::ostream *os) {
    *os << s.name;
}

inline auto both_scanners() {
    return ::testing::Values(NamedScanner{"Simple", sValid_Word_s},
                             NamedScanner{"Letters", letters(0, 1251)});
}

// A pointer value that no call may leave in *str on the end of a line.
inline unsigned char *not_set() {
    static unsigned char marker;
    return &marker;
}

// Checks that a delivered buffer holds a word shorter than the buffer and zero bytes from its end
// through the buffer's last byte, and returns the word.
inline std::string word_in(const unsigned char *buf) {
    const char *c = reinterpret_cast<const char *>(buf);
    const size_t len = strnlen(c, SCAN_WORD_SIZE);
    EXPECT_LT(len, static_cast<size_t>(SCAN_WORD_SIZE)) << "the word has no terminating zero";
    for (size_t k = len; k < SCAN_WORD_SIZE; ++k)
        EXPECT_EQ(buf[k], 0) << "byte " << k << " of the word buffer";
    return std::string(c, len);
}

struct ScanResult {
    std::vector<std::string> words; // empty words included
    std::vector<int> positions;     // the position after each word
};

// Scans the line at text from position 0 to the end of the line, checks each word buffer, the
// end of the line and that it repeats, and returns the words.
inline ScanResult scan_text(const unsigned char *text, const Scanner &scan) {
    const int end = static_cast<int>(std::strlen(reinterpret_cast<const char *>(text)));
    ScanResult r;
    int index = 0;
    for (int calls = 0;; ++calls) {
        if (calls > end) {
            ADD_FAILURE() << "no end of line after " << calls << " calls";
            break;
        }
        unsigned char *str = not_set();
        const int before = index;
        const short status = scan(&str, text, &index);
        if (status == SCAN_END) {
            EXPECT_EQ(str, nullptr);
            EXPECT_EQ(index, before);
            break;
        }
        EXPECT_EQ(status, SCAN_DONE);
        if (status != SCAN_DONE || str == nullptr || str == not_set()) {
            ADD_FAILURE() << "no word buffer delivered, status " << status;
            break;
        }
        EXPECT_GT(index, before);
        r.words.push_back(word_in(str));
        r.positions.push_back(index);
        std::free(str);
    }
    EXPECT_EQ(index, end) << "the end of the line is its first zero byte";
    for (int again = 0; again < 2; ++again) {
        unsigned char *str = not_set();
        EXPECT_EQ(scan(&str, text, &index), SCAN_END);
        EXPECT_EQ(str, nullptr);
        EXPECT_EQ(index, end);
    }
    return r;
}

// Scans a line (the bytes given, then a zero byte) with scan_text twice: placed against a guard
// page after its zero byte, and against one before its first byte, so that a read past either
// end stops the test. Both scans must give the same words; returns them.
inline ScanResult scan_line(const std::string &bytes, const Scanner &scan) {
    SCOPED_TRACE("line \"" + printable(bytes) + "\"");
    const std::string line = bytes + '\0';
    const GuardedBytes after(line, GuardedBytes::kGuardAfter);
    const GuardedBytes before(line, GuardedBytes::kGuardBefore);
    ScanResult r;
    {
        SCOPED_TRACE("guard page after the line");
        r = scan_text(after.data(), scan);
    }
    SCOPED_TRACE("guard page before the line");
    const ScanResult again = scan_text(before.data(), scan);
    EXPECT_EQ(again.words, r.words);
    EXPECT_EQ(again.positions, r.positions);
    return r;
}

// One call from position start delivers word and leaves the position at next; the call after it
// ends the line without moving. Use with ASSERT_NO_FATAL_FAILURE to stop the test when the first
// call delivers no word.
inline void expect_word_then_end(const Scanner &scan, const unsigned char *text, int start,
                                 const std::string &word, int next) {
    int index = start;
    unsigned char *str = nullptr;
    ASSERT_EQ(scan(&str, text, &index), SCAN_DONE);
    EXPECT_EQ(word_in(str), word);
    EXPECT_EQ(index, next);
    std::free(str);
    str = not_set();
    EXPECT_EQ(scan(&str, text, &index), SCAN_END);
    EXPECT_EQ(str, nullptr);
    EXPECT_EQ(index, next) << "the call after the word ends the line without moving";
}

} // namespace scan_support

#endif // LEXOMAT_TESTS_SCAN_SUPPORT_H
