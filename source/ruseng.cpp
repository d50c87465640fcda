// Character tests for Russian and English text.
#include "ruseng.h"

#include "charclass.h"

extern "C" unsigned char is_valid_symbol(int index, const unsigned char *str) {
    return lexomat::simple_word_char(str[index]);
}
