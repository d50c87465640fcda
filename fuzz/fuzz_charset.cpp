// libFuzzer target: every function of ruseng.h against the code tables written out as data
// (tests/support/code_tables.h), for every byte under a code-table number and a language number
// taken from the input.
//
// Input: byte 0 chooses how the numbers are read: its bits 0-1 give the code table (one of the
// first three of code_tables.h, or the int in bytes 1-4), its bits 2-3 the language (1, 7, or
// the int in bytes 5-8). The bytes from 9 on are a string that is_valid_symbol and
// is_valid_alphabet read at every position. Missing bytes count as zero. The first answer that
// differs from the tables is printed and aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code_tables.h"
#include "ruseng.h"

namespace {

void expect(const char *function, unsigned char c, int tab, int language, unsigned got,
            unsigned want) {
    if (got == want)
        return;
    std::fprintf(stderr,
                 "fuzz_charset: %s(0x%02X) under code table %d, language %d gave 0x%02X, the "
                 "table says 0x%02X\n",
                 function, c, tab, language, got, want);
    std::abort();
}

int int_at(const std::uint8_t *data, std::size_t size, std::size_t at) {
    unsigned char bytes[sizeof(int)] = {};
    for (std::size_t k = 0; k < sizeof bytes && at + k < size; ++k)
        bytes[k] = data[at + k];
    int value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The answer of a test: the byte for yes, 0 for no.
unsigned yes(bool answer, unsigned char c) {
    return answer ? c : 0u;
}

void check_byte(unsigned char c, int tab, int language) {
    using namespace code_tables;
    const unsigned char one[2] = {c, 0};
    expect("is_valid_symbol", c, tab, language, is_valid_symbol(0, one), yes(is_word_byte(c), c));
    expect("cis_engalphabet", c, tab, language, cis_engalphabet(c), yes(is_latin(c), c));
    expect("cis_rusalphabet", c, tab, language, cis_rusalphabet(c, tab),
           yes(is_cyrillic_letter(c, tab), c));
    expect("cis_rusupper", c, tab, language, cis_rusupper(c, tab), yes(is_capital(c, tab), c));
    expect("cis_ruslower", c, tab, language, cis_ruslower(c, tab), yes(is_small(c, tab), c));
    expect("cto_rusupper", c, tab, language, cto_rusupper(c, tab), to_upper(c, tab));
    expect("cto_ruslower", c, tab, language, cto_ruslower(c, tab), to_lower(c, tab));
    expect("is_valid_alphabet", c, tab, language, is_valid_alphabet(0, one, language, tab),
           yes(is_language_letter(c, language, tab), c));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const unsigned mode = size > 0 ? data[0] : 0;
    // The first code tables of code_tables.h, or any number.
    constexpr std::size_t kNamed =
        sizeof code_tables::kCyrillicTables / sizeof code_tables::kCyrillicTables[0];
    const int tab = (mode & 3) < 3 ? code_tables::kCyrillicTables[(mode & 3) % kNamed].number
                                   : int_at(data, size, 1);
    const unsigned language_mode = (mode >> 2) & 3;
    const int language = language_mode == 0   ? RUSENG_ENGLISH
                         : language_mode == 1 ? RUSENG_RUSSIAN
                                              : int_at(data, size, 5);

    for (int c = 0; c < 256; ++c)
        check_byte(static_cast<unsigned char>(c), tab, language);

    // The position tests read the byte at the position they are given and nothing else.
    if (size > 9) {
        const std::uint8_t *str = data + 9;
        const int length = static_cast<int>(size - 9);
        for (int i = 0; i < length; ++i) {
            const unsigned char c = str[i];
            expect("is_valid_symbol at a position", c, tab, language, is_valid_symbol(i, str),
                   yes(code_tables::is_word_byte(c), c));
            expect("is_valid_alphabet at a position", c, tab, language,
                   is_valid_alphabet(i, str, language, tab),
                   yes(code_tables::is_language_letter(c, language, tab), c));
        }
    }
    return 0;
}
