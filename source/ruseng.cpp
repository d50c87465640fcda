// Letter tests and case conversion for Russian and English text in 8-bit code tables.
#include "ruseng.h"

#include "charclass.h"

namespace {

using lexomat::classes_of;
using lexomat::cyrillic;

// The derived tables hold as many letters as the code tables have.
constexpr int count_flag(const lexomat::ByteClasses &classes, unsigned char flag) {
    int n = 0;
    for (unsigned char f : classes.flags)
        n += (f & flag) != 0;
    return n;
}
static_assert(count_flag(lexomat::kClasses[0], lexomat::kLetter) == 66, "866: 66 letters");
static_assert(count_flag(lexomat::kClasses[1], lexomat::kLetter) == 66, "1251: 66 letters");
static_assert(count_flag(lexomat::kClasses[2], lexomat::kLetter) == 63, "-2: 63 letters");
static_assert(count_flag(lexomat::kClasses[2], lexomat::kCapital) == 31, "-2: 31 pairs");

// The partner of the other case when the byte has the given case in the code table.
unsigned char convert_from(unsigned char c, int code_table, unsigned char from_case) {
    const lexomat::ByteClasses *classes = classes_of(code_table);
    return cyrillic(c, classes, from_case) != 0 ? classes->partner[c] : c;
}

} // namespace

extern "C" {

unsigned char is_valid_symbol(int index, const unsigned char *str) {
    return lexomat::simple_word_char(str[index]);
}

unsigned char cis_engalphabet(unsigned char cSymbol) {
    return lexomat::latin_letter(cSymbol);
}

unsigned char cis_rusalphabet(unsigned char cSymbol, int Code_Tab) {
    return cyrillic(cSymbol, classes_of(Code_Tab), lexomat::kLetter);
}

unsigned char is_valid_alphabet(int index, const unsigned char *str, int ilanguage, int iCode_Tab) {
    return lexomat::language_letter(str[index], ilanguage, classes_of(iCode_Tab));
}

unsigned char cis_rusupper(unsigned char cSymbol, int Code_Tab) {
    return cyrillic(cSymbol, classes_of(Code_Tab), lexomat::kCapital);
}

unsigned char cis_ruslower(unsigned char cSymbol, int Code_Tab) {
    return cyrillic(cSymbol, classes_of(Code_Tab), lexomat::kSmall);
}

unsigned char cto_rusupper(unsigned char cSymbol, int Code_Tab) {
    return convert_from(cSymbol, Code_Tab, lexomat::kSmall);
}

unsigned char cto_ruslower(unsigned char cSymbol, int Code_Tab) {
    return convert_from(cSymbol, Code_Tab, lexomat::kCapital);
}

} // extern "C"
