// Word scanners: one word of a line per call, in a fresh zero-filled buffer.
#include "SIMPSCAN.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "charclass.h"
#include "word_scan.h"

namespace {

// The steps every scanner shares. word_char(byte) returns the byte when it belongs to a word,
// else 0 (always 0 for the zero byte). The buffer is allocated before the line is looked at, so
// a failed allocation is reported even at the end of a line.
template <typename WordChar>
short scan_word(unsigned char **str, const unsigned char *line, int *index, WordChar word_char) {
    auto *buf = static_cast<unsigned char *>(std::calloc(SCAN_WORD_SIZE, 1));
    if (buf == nullptr) {
        *str = nullptr;
        return SCAN_NO_MEMORY;
    }
    const int pos = *index;
    if (pos < 0 || pos > SCAN_LINE_BOUND || line[pos] == 0) {
        std::free(buf);
        *str = nullptr;
        return SCAN_END;
    }
    // The bytes are stored as the loop reads them: a copy afterwards would cost a call a word.
    int n = 0;
    const unsigned char *const next = lexomat::take_word(
        line + pos, &n, word_char, [buf](int k, unsigned char c) { buf[k] = c; });
    assert(n <= lexomat::kWordKeep); // the buffer keeps its last byte zero
    *index = static_cast<int>(next - line);
    *str = buf;
    return SCAN_DONE;
}

} // namespace

extern "C" short sValid_Word_s(unsigned char **str, const unsigned char *main_str, int *index) {
    return scan_word(str, main_str, index, lexomat::simple_word_char);
}

extern "C" short sValid_Word(unsigned char **str, const unsigned char *main_str, int *index,
                             int ilanguage, int iCode_Tab) {
    const lexomat::ByteClasses *classes = lexomat::classes_of(iCode_Tab);
    return scan_word(str, main_str, index, [ilanguage, classes](unsigned char c) {
        return lexomat::language_letter(c, ilanguage, classes);
    });
}

extern "C" unsigned char *sCopyToWord(unsigned char *OldStr) {
    if (OldStr == nullptr || OldStr[0] == 0)
        return nullptr;
    auto *buf = static_cast<unsigned char *>(std::calloc(SCAN_WORD_SIZE, 1));
    if (buf == nullptr)
        return nullptr;
    // The buffer is zero-filled, so its last byte stays the terminator.
    std::strncpy(reinterpret_cast<char *>(buf), reinterpret_cast<const char *>(OldStr),
                 lexomat::kWordKeep);
    std::free(OldStr);
    return buf;
}
