// libFuzzer target: the promises of the character tests and case conversions, for every byte
// under a code-table number and a language number taken from the input.
//
// Input: byte 0 chooses how the numbers are read: its bits 0-1 give the code table (866, 1251,
// -2, or the int in bytes 1-4), its bits 2-3 the language (1, 7, or the int in bytes 5-8). The
// bytes from 9 on are a string that is_valid_alphabet reads at every position. Missing bytes
// count as zero.
//
// Checked for all 256 bytes: every test returns its byte or 0 and never accepts 0x00; a capital
// or small letter is a Cyrillic letter and never both; Cyrillic letters lie in the upper half and
// Latin ones below it; each conversion changes exactly the letters of the other case, into a
// letter of the asked-for case, and converting back gives the byte again; an unknown code table
// has no Cyrillic letters; is_valid_alphabet agrees with the Latin and Cyrillic tests for the
// language. Any broken promise traps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ruseng.h"

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// The result of a test is the byte itself or 0, and 0x00 is never accepted.
void check_test_result(unsigned char result, unsigned char c) {
    check(result == c || result == 0);
}

int int_at(const std::uint8_t *data, std::size_t size, std::size_t at) {
    unsigned char bytes[sizeof(int)] = {};
    for (std::size_t k = 0; k < sizeof bytes && at + k < size; ++k)
        bytes[k] = data[at + k];
    int value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool known_table(int tab) {
    return tab == RUSENG_CP866 || tab == RUSENG_CP1251 || tab == RUSENG_TABLE_M2;
}

// What is_valid_alphabet must answer, from the Latin and Cyrillic tests.
unsigned char expected_letter(unsigned char c, int language, int tab) {
    if (language == RUSENG_ENGLISH)
        return cis_engalphabet(c);
    if (language == RUSENG_RUSSIAN)
        return cis_rusalphabet(c, tab);
    return cis_engalphabet(c) != 0 ? c : cis_rusalphabet(c, tab);
}

void check_byte(unsigned char c, int tab, int language) {
    const unsigned char one[2] = {c, 0};
    const unsigned char simple = is_valid_symbol(0, one);
    const unsigned char latin = cis_engalphabet(c);
    const unsigned char cyrillic = cis_rusalphabet(c, tab);
    const unsigned char upper = cis_rusupper(c, tab);
    const unsigned char lower = cis_ruslower(c, tab);
    const unsigned char letter = is_valid_alphabet(0, one, language, tab);
    for (unsigned char result : {simple, latin, cyrillic, upper, lower, letter})
        check_test_result(result, c);
    if (c == 0)
        check(simple == 0 && latin == 0 && cyrillic == 0 && upper == 0 && lower == 0 &&
              letter == 0);

    // Capitals and small letters are Cyrillic letters, and no letter is of both cases.
    check(upper == 0 || cyrillic != 0);
    check(lower == 0 || cyrillic != 0);
    check(upper == 0 || lower == 0);
    // Latin letters lie below 0x80, Cyrillic ones from 0x80 up; a letter is a word character.
    check(latin == 0 || c < 0x80);
    check(cyrillic == 0 || c >= 0x80);
    check(latin == 0 || simple != 0);
    check(cyrillic == 0 || simple != 0);
    if (!known_table(tab))
        check(cyrillic == 0 && upper == 0 && lower == 0);

    // cto_rusupper changes exactly the small letters, into capitals, and back again.
    const unsigned char to_upper = cto_rusupper(c, tab);
    check((to_upper != c) == (lower != 0));
    if (to_upper != c)
        check(cis_rusupper(to_upper, tab) == to_upper && cto_ruslower(to_upper, tab) == c);
    const unsigned char to_lower = cto_ruslower(c, tab);
    check((to_lower != c) == (upper != 0));
    if (to_lower != c)
        check(cis_ruslower(to_lower, tab) == to_lower && cto_rusupper(to_lower, tab) == c);

    check(letter == expected_letter(c, language, tab));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const unsigned mode = size > 0 ? data[0] : 0;
    static constexpr int kTables[] = {RUSENG_CP866, RUSENG_CP1251, RUSENG_TABLE_M2};
    const int tab = (mode & 3) < 3 ? kTables[mode & 3] : int_at(data, size, 1);
    const unsigned language_mode = (mode >> 2) & 3;
    const int language = language_mode == 0   ? RUSENG_ENGLISH
                         : language_mode == 1 ? RUSENG_RUSSIAN
                                              : int_at(data, size, 5);

    for (int c = 0; c < 256; ++c)
        check_byte(static_cast<unsigned char>(c), tab, language);

    // is_valid_alphabet reads the byte at the position it is given and nothing else.
    if (size > 9) {
        const std::uint8_t *str = data + 9;
        const int length = static_cast<int>(size - 9);
        for (int i = 0; i < length; ++i)
            check(is_valid_alphabet(i, str, language, tab) ==
                  expected_letter(str[i], language, tab));
    }
    return 0;
}
