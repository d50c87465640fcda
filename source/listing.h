// The parts of a listing that the table's listing and lexomat-all's share: the header line and
// the status of a word.
#ifndef LEXOMAT_LISTING_H
#define LEXOMAT_LISTING_H

#include "WSTR.h"

namespace lexomat {

inline constexpr char kListingHeader[] = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";

// The status of a zero-terminated word of at least two readable bytes: a word of two or more
// characters, or the capital I alone, is a word; any other one-character word (or an empty one)
// is short.
inline short word_status(const unsigned char *word) {
    return word[0] != 0 && (word[1] != 0 || word[0] == 'I') ? WSTR_STATUS_WORD : WSTR_STATUS_SHORT;
}

} // namespace lexomat

#endif // LEXOMAT_LISTING_H
