// The word frequency table: one block of WSTR_CAPACITY entries in order of first appearance.
#include "WSTR.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "listing.h"

namespace {

constexpr int kMaxChars = WSTR_WORD_SIZE - 1;

// A slot holds no word when its word is empty or its number carries the no-word marker.
inline bool slot_is_empty(const WSTR &slot) {
    return slot.sWord[0] == 0 || slot.nIndex == WSTR_STATUS_NO_WORD;
}

// The guards that every operation on one slot makes, in this order.
inline int check_slot(const WSTR *words, int count, int i) {
    if (count >= WSTR_CAPACITY)
        return WSTR_FULL;
    if (i < 0 || i >= count)
        return WSTR_BAD_SLOT;
    if (slot_is_empty(words[i]))
        return WSTR_EMPTY_SLOT;
    return WSTR_DONE;
}

// An unaligned 8-byte load.
inline std::uint64_t load8(const unsigned char *p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kBigEndian = true;
#else
constexpr bool kBigEndian = false;
#endif

// Where byte k (0-7) of an 8-byte unit lands in the value load8 gives.
constexpr int byte_shift(int k) {
    return kBigEndian ? 56 - 8 * k : 8 * k;
}

// A word in the form of a word field (its first 29 characters, zero-filled behind) as the
// 8-byte units that the compare needs: bytes 0-7, 8-15, 16-23 and 22-29. The units are built in
// registers from single bytes; a field built by byte stores and read back as 8-byte loads
// would stall each lookup until those stores had landed.
struct Key {
    std::uint64_t head, mid, high, last;
};

// Ors the bytes word[from] .. word[limit - 1] into unit, stopping at a zero byte; returns the
// position it stopped at.
inline int gather(const unsigned char *word, int from, int limit, std::uint64_t &unit) {
    int n = from;
    for (; n < limit && word[n] != 0; ++n)
        unit |= std::uint64_t{word[n]} << byte_shift(n - from);
    return n;
}

// The key of a word read up to its zero byte or its 29th character.
inline Key make_key(const unsigned char *word) {
    std::uint64_t unit[4] = {0, 0, 0, 0}; // bytes 0-7, 8-15, 16-23, 24-29
    if (gather(word, 0, 8, unit[0]) == 8 && gather(word, 8, 16, unit[1]) == 16 &&
        gather(word, 16, 24, unit[2]) == 24)
        gather(word, 24, kMaxChars, unit[3]);
    // Bytes 22-29: the last two of the third unit, then the six of the fourth.
    const std::uint64_t last =
        kBigEndian ? (unit[2] << 48) | (unit[3] >> 16) : (unit[2] >> 48) | (unit[3] << 16);
    return Key{unit[0], unit[1], unit[2], last};
}

// Whether the slot holds the word whose key is given. Most slots differ in their first 8 bytes,
// so the rest is looked at only on a match.
inline bool holds(const WSTR &slot, const Key &key) {
    const unsigned char *w = slot.sWord;
    return load8(w) == key.head &&
           ((load8(w + 8) ^ key.mid) | (load8(w + 16) ^ key.high) | (load8(w + 22) ^ key.last)) ==
               0 &&
           !slot_is_empty(slot);
}

// The first used slot below count that holds the word, or count. Each slot costs one compare
// and one branch; unrolled by 16, the loop keeps many loads in flight (measured: about 30%
// faster per slot than by 4).
inline int find_word(const WSTR *words, int count, const Key &key) {
    static_assert(WSTR_WORD_SIZE == 30, "the compare covers bytes 0-29");
    assert(count >= 0 && count < WSTR_CAPACITY); // the caller's guards; no read past the block
    constexpr int kUnroll = 16;
    int i = 0;
    for (; i + kUnroll <= count; i += kUnroll) {
#pragma GCC unroll 16
        for (int k = 0; k < kUnroll; ++k)
            if (holds(words[i + k], key))
                return i + k;
    }
    for (; i < count; ++i)
        if (holds(words[i], key))
            return i;
    return count;
}

inline void store8(unsigned char *p, std::uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Takes the next slot after the used ones: for the word whose key is given, counted once, or,
// without a key, for no word. The key's units at bytes 0, 8, 16 and 22 fill the 30-byte field.
inline int append_slot(WSTR *words, int *iMax, const Key *key) {
    const int n = *iMax;
    if (n >= WSTR_CAPACITY)
        return WSTR_FULL;
    if (n < 0)
        return WSTR_BAD_SLOT;
    WSTR &slot = words[n];
    slot.nIndex = static_cast<short>(n + 1);
    if (key != nullptr) {
        store8(slot.sWord, key->head);
        store8(slot.sWord + 8, key->mid);
        store8(slot.sWord + 16, key->high);
        store8(slot.sWord + 22, key->last);
        slot.nFreq = 1;
        slot.nStatus = lexomat::word_status(slot.sWord);
    } else {
        slot.nStatus = WSTR_STATUS_NO_WORD;
    }
    *iMax = n + 1;
    return WSTR_DONE;
}

} // namespace

extern "C" {

int icreate_WSTR(WSTR **words) {
    auto *block = static_cast<WSTR *>(std::calloc(WSTR_CAPACITY, sizeof(WSTR)));
    if (block == nullptr)
        return WSTR_NO_MEMORY;
    // calloc has cleared the words and frequencies.
    for (int n = 0; n < WSTR_CAPACITY; ++n) {
        block[n].nIndex = static_cast<short>(n + 1);
        block[n].nStatus = WSTR_STATUS_NO_WORD;
    }
    *words = block;
    return WSTR_DONE;
}

int idelete_WSTR(WSTR **words) {
    std::free(*words);
    *words = nullptr;
    return WSTR_DONE;
}

int iadd_word(WSTR *words, int *iMax, const unsigned char *sWord) {
    if (sWord == nullptr)
        return append_slot(words, iMax, nullptr);
    const Key key = make_key(sWord);
    return append_slot(words, iMax, &key);
}

int iadd_freq(WSTR *words, const int *iMax, int i, short num) {
    const int guard = check_slot(words, *iMax, i);
    if (guard != WSTR_DONE)
        return guard;
    const int sum = words[i].nFreq + num;
    if (sum < SHRT_MIN || sum > SHRT_MAX)
        return WSTR_FREQ_LIMIT;
    words[i].nFreq = static_cast<short>(sum);
    return WSTR_DONE;
}

int icompare_words_s(const WSTR *words, const int *iMax, int i, const unsigned char *sWord) {
    const int guard = check_slot(words, *iMax, i);
    if (guard != WSTR_DONE)
        return guard;
    // A slot's word has at most 29 characters and a zero at byte 29, so comparing 29 bytes
    // decides equality and order against the given word cut to 29 characters.
    const int cmp = std::strncmp(reinterpret_cast<const char *>(words[i].sWord),
                                 reinterpret_cast<const char *>(sWord), kMaxChars);
    return cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
}

int icompare_words(const WSTR *words, const int *iMax, int i, const unsigned char *sWord,
                   int /*ilanguage*/, int /*iCode_Tab*/) {
    return icompare_words_s(words, iMax, i, sWord);
}

int ichecking_word_s(WSTR *words, int *iMax, const unsigned char *newstr) {
    if (newstr == nullptr || newstr[0] == 0)
        return WSTR_NO_WORD;
    const int count = *iMax;
    if (count >= WSTR_CAPACITY)
        return WSTR_FULL; // every comparison and the append would refuse
    if (count < 0)
        return WSTR_BAD_SLOT; // as the append would: there is no slot to compare
    // The word is read once into the key (its word field as 8-byte units); every used slot is in
    // the form of a word field too, so equality is a fixed-size compare. That compare is the
    // lookup's fast form of icompare_words_s, the interface's definition of equal words (29
    // bytes, strncmp): a slot it finds must be one icompare_words_s calls equal.
    const Key key = make_key(newstr);
    const int found = find_word(words, count, key);
    assert(found == count || icompare_words_s(words, iMax, found, newstr) == 0);
    return found < count ? iadd_freq(words, iMax, found, 1) : append_slot(words, iMax, &key);
}

int ichecking_word(WSTR *words, int *iMax, const unsigned char *newstr, int /*ilanguage*/,
                   int /*iCode_Tab*/) {
    return ichecking_word_s(words, iMax, newstr);
}

void PrintTextOn_WSTR(const WSTR *words, FILE *fstream) {
    std::fputs(lexomat::kListingHeader, fstream);
    for (int n = 0; n < WSTR_CAPACITY; ++n) {
        const WSTR &slot = words[n];
        if (slot.sWord[0] != 0)
            std::fprintf(fstream, "%d;\"%s\";%d;%d\n", slot.nIndex,
                         reinterpret_cast<const char *>(slot.sWord), slot.nFreq, slot.nStatus);
    }
}

int ienable_create_WSTR(void) {
    return WSTR_DONE;
}

} // extern "C"
