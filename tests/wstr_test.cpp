// Unit tests of the word frequency table (WSTR.h).
#include "WSTR.h"
#include "guarded_bytes.h"
#include "same_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using lexomat_test::GuardedBytes;

const std::string kHeader = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";

// The sizes of the table, from the header: the words it holds, the bytes of a word that count,
// the highest frequency.
constexpr int kCapacity = WSTR_CAPACITY;
constexpr std::size_t kWord = WSTR_WORD_SIZE - 1;
constexpr int kMaxFreq = std::numeric_limits<decltype(WSTR::nFreq)>::max();
const std::string kLongest =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"s.substr(0, kWord);

const unsigned char *u(const char *s) {
    return reinterpret_cast<const unsigned char *>(s);
}
const unsigned char *u(const std::string &s) {
    return u(s.c_str());
}

// The word of a slot as stored (up to its zero byte, never beyond the field).
std::string word_of(const WSTR &slot) {
    const char *w = reinterpret_cast<const char *>(slot.sWord);
    return std::string(w, strnlen(w, WSTR_WORD_SIZE));
}

// Everything PrintTextOn_WSTR writes, byte for byte.
std::string listing(const WSTR *words) {
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return {};
    PrintTextOn_WSTR(words, f);
    std::string out;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;)
        out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
}

// A zero-terminated copy of s in a heap block of exactly s.size() + 1 bytes, so that a read
// past its zero byte is an access outside the block.
struct ExactBuffer {
    explicit ExactBuffer(const std::string &s)
        : p(static_cast<unsigned char *>(std::malloc(s.size() + 1))) {
        std::memcpy(p, s.c_str(), s.size() + 1);
    }
    ~ExactBuffer() { std::free(p); }
    ExactBuffer(const ExactBuffer &) = delete;
    ExactBuffer &operator=(const ExactBuffer &) = delete;
    unsigned char *p;
};

// Every byte of the table block, for "nothing changed" checks.
std::vector<unsigned char> snapshot(const WSTR *words) {
    const auto *b = reinterpret_cast<const unsigned char *>(words);
    return std::vector<unsigned char>(b, b + WSTR_CAPACITY * sizeof(WSTR));
}

class WstrTable : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(icreate_WSTR(&words), 0); }
    void TearDown() override { idelete_WSTR(&words); }

    int check(const std::string &w) { return ichecking_word_s(words, &count, u(w)); }

    // Stores the distinct words "w0", "w1", ... until the count is n.
    void fill_to(int n) {
        while (count < n)
            ASSERT_EQ(check("w" + std::to_string(count)), 0);
    }

    WSTR *words = nullptr;
    int count = 0;
};

TEST(WstrRecord, IsThirtySixBytesWithFieldsInOrder) {
    EXPECT_EQ(sizeof(WSTR), 36u);
    EXPECT_EQ(offsetof(WSTR, nIndex), 0u);
    EXPECT_EQ(offsetof(WSTR, sWord), 2u);
    EXPECT_EQ(offsetof(WSTR, nFreq), 32u);
    EXPECT_EQ(offsetof(WSTR, nStatus), 34u);
    EXPECT_EQ(sizeof(WSTR{}.sWord), 30u);
}

TEST(WstrLifecycle, CreateNumbersEverySlotAndMarksItWithoutWord) {
    WSTR stale[1] = {};
    WSTR *words = stale; // whatever the handle held before is overwritten
    ASSERT_EQ(icreate_WSTR(&words), 0);
    ASSERT_NE(words, nullptr);
    ASSERT_NE(words, stale);
    for (int k = 0; k < WSTR_CAPACITY; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(words[k].nIndex, k + 1);
        EXPECT_EQ(words[k].nStatus, 0x7FFF);
        EXPECT_EQ(words[k].nFreq, 0);
        for (unsigned char b : words[k].sWord)
            ASSERT_EQ(b, 0);
    }
    EXPECT_EQ(idelete_WSTR(&words), 0);
}

TEST(WstrLifecycle, DeleteNullsTheHandleAndASecondDeleteIsHarmless) {
    WSTR *words = nullptr;
    ASSERT_EQ(icreate_WSTR(&words), 0);
    EXPECT_EQ(idelete_WSTR(&words), 0);
    EXPECT_EQ(words, nullptr);
    EXPECT_EQ(idelete_WSTR(&words), 0);
    EXPECT_EQ(words, nullptr);
}

TEST(WstrLifecycle, EnableCreateReturnsZero) {
    EXPECT_EQ(ienable_create_WSTR(), 0);
}

TEST_F(WstrTable, EmptyTableListsTheHeaderAlone) {
    EXPECT_EQ(listing(words), kHeader);
}

TEST_F(WstrTable, CountsKnownWordsAndAppendsNewOnesInOrderOfFirstAppearance) {
    EXPECT_EQ(check("the"), 0);
    EXPECT_EQ(check("cat"), 0);
    EXPECT_EQ(check("the"), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(listing(words), kHeader + "1;\"the\";2;0\n"
                                        "2;\"cat\";1;0\n");
    // The listing changes nothing and can be repeated.
    EXPECT_EQ(listing(words), kHeader + "1;\"the\";2;0\n"
                                        "2;\"cat\";1;0\n");
}

TEST_F(WstrTable, CaseAndUpperHalfBytesDistinguishWords) {
    for (const char *w : {"The", "the", "THE", "\xC0\xE1", "\xE0\xE1", "the"})
        EXPECT_EQ(check(w), 0) << w;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(words[1].nFreq, 2);
    EXPECT_EQ(listing(words), kHeader + "1;\"The\";1;0\n"
                                        "2;\"the\";2;0\n"
                                        "3;\"THE\";1;0\n"
                                        "4;\"\xC0\xE1\";1;0\n"
                                        "5;\"\xE0\xE1\";1;0\n");
}

TEST_F(WstrTable, StatusIsZeroForLongerWordsAndCapitalIOnly) {
    const std::vector<std::pair<std::string, short>> cases = {
        {"a", 512}, {"I", 0},        {"i", 512}, {"-", 512},
        {"Z", 512}, {"\xC9", 512},   {"ab", 0},  {"II", 0},
        {"Ia", 0},  {"\xC9\xC9", 0}, {"--", 0},  {std::string(kWord, 'q'), 0},
    };
    for (const auto &[w, status] : cases) {
        ASSERT_EQ(check(w), 0) << w;
        EXPECT_EQ(words[count - 1].nStatus, status) << w;
        EXPECT_EQ(words[count - 1].nFreq, 1) << w;
    }
}

TEST_F(WstrTable, MissingOrEmptyWordGivesFiveAndChangesNothing) {
    ASSERT_EQ(check("x"), 0);
    const auto before = snapshot(words);
    EXPECT_EQ(ichecking_word_s(words, &count, nullptr), 5);
    EXPECT_EQ(check(""), 5);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(snapshot(words), before);
}

TEST_F(WstrTable, LongestWordIsStoredAndListedWhole) {
    const std::string w = kLongest;
    EXPECT_EQ(check(w), 0);
    EXPECT_EQ(check(w), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(word_of(words[0]), w);
    EXPECT_EQ(words[0].sWord[kWord], 0);
    EXPECT_EQ(listing(words), kHeader + "1;\"" + w + "\";2;0\n");
}

TEST_F(WstrTable, LastWordIsStoredThenEveryWordIsRefused) {
    fill_to(kCapacity - 1);
    EXPECT_EQ(check("last"), 0);
    EXPECT_EQ(count, kCapacity);
    EXPECT_EQ(words[kCapacity - 1].nIndex, kCapacity);
    EXPECT_EQ(word_of(words[kCapacity - 1]), "last");
    const auto before = snapshot(words);
    const std::string list_before = listing(words);

    EXPECT_EQ(check("new"), 2);  // one distinct word more than the table holds
    EXPECT_EQ(check("w0"), 2);   // a known word is refused as well
    EXPECT_EQ(check("last"), 2); // and the last itself
    EXPECT_EQ(count, kCapacity);
    EXPECT_EQ(snapshot(words), before);
    EXPECT_EQ(words[0].nFreq, 1);
    LEXOMAT_EXPECT_SAME_TEXT(listing(words), list_before);

    // Every single-slot operation refuses on the count before it looks at the slot.
    for (int i : {INT_MIN, -1, 0, 1, kCapacity - 1, kCapacity, 2 * kCapacity}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icompare_words_s(words, &count, i, u("w0")), 2);
        EXPECT_EQ(iadd_freq(words, &count, i, 1), 2);
    }
    EXPECT_EQ(iadd_word(words, &count, u("new")), 2);
    EXPECT_EQ(iadd_word(words, &count, nullptr), 2);
    EXPECT_EQ(count, kCapacity);
    EXPECT_EQ(snapshot(words), before);
}

// A copy of the table's block placed against an inaccessible page, so that a look past its last
// entry stops the test.
GuardedBytes against_guard_page(const WSTR *words) {
    return GuardedBytes(
        std::string(reinterpret_cast<const char *>(words), WSTR_CAPACITY * sizeof(WSTR)),
        GuardedBytes::kGuardAfter);
}

// The lookup reads the used slots alone: from 469 words on, a lookup that read the slots in
// groups of 16 or 32 would run past the block into the inaccessible page. Each unused slot holds
// the word that is looked up when the slot before it is the next to be used, so that a slot found
// past the used ones and taken for the word shows as well.
TEST_F(WstrTable, LookupReadsNoSlotPastTheUsedOnes) {
    const int first = 469;
    const auto ghost = [](int slot) { return "x" + std::to_string(slot); };
    fill_to(first);
    for (int slot = first; slot < WSTR_CAPACITY; ++slot)
        std::strcpy(reinterpret_cast<char *>(words[slot].sWord), ghost(slot).c_str());
    GuardedBytes guarded = against_guard_page(words);
    WSTR *table = reinterpret_cast<WSTR *>(guarded.data());
    for (int n = first; n < WSTR_CAPACITY; ++n) {
        SCOPED_TRACE("count " + std::to_string(n));
        ASSERT_EQ(ichecking_word_s(table, &count, u(ghost(n + 1))), 0);
        ASSERT_EQ(count, n + 1) << "the word was found in an unused slot";
        EXPECT_EQ(word_of(table[n]), ghost(n + 1));
        EXPECT_EQ(table[n].nFreq, 1);
    }
    EXPECT_EQ(ichecking_word_s(table, &count, u("new")), WSTR_FULL);
}

// A count above the capacity is refused as a full table before any slot is looked at.
TEST_F(WstrTable, CountAboveTheCapacityIsRefusedAsFull) {
    fill_to(WSTR_CAPACITY);
    GuardedBytes guarded = against_guard_page(words);
    WSTR *table = reinterpret_cast<WSTR *>(guarded.data());
    const auto before = snapshot(table);
    const struct {
        const char *name;
        std::function<int(WSTR *, int *)> run;
    } operations[] = {
        {"ichecking_word_s, a new word",
         [](WSTR *w, int *n) { return ichecking_word_s(w, n, u("new")); }},
        {"ichecking_word_s, a known word",
         [](WSTR *w, int *n) { return ichecking_word_s(w, n, u("w0")); }},
        {"iadd_word", [](WSTR *w, int *n) { return iadd_word(w, n, u("new")); }},
        {"iadd_word, no word", [](WSTR *w, int *n) { return iadd_word(w, n, nullptr); }},
        {"icompare_words_s", [](WSTR *w, int *n) { return icompare_words_s(w, n, 0, u("w0")); }},
        {"iadd_freq", [](WSTR *w, int *n) { return iadd_freq(w, n, 0, 1); }},
    };
    for (const int over : {WSTR_CAPACITY + 1, 100000, INT_MAX}) {
        for (const auto &operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + ", count " + std::to_string(over));
            int n = over;
            EXPECT_EQ(operation.run(table, &n), WSTR_FULL);
            EXPECT_EQ(n, over);
        }
    }
    EXPECT_EQ(snapshot(table), before);
}

TEST_F(WstrTable, ListingShowsEveryStoredWordOfAFullTable) {
    fill_to(kCapacity);
    const std::string out = listing(words);
    std::string expected = kHeader;
    for (int k = 0; k < kCapacity; ++k)
        expected += std::to_string(k + 1) + ";\"w" + std::to_string(k) + "\";1;0\n";
    LEXOMAT_EXPECT_SAME_TEXT(out, expected);
}

// The three operations on one slot share their guards and their order.
struct SlotOperation {
    const char *name;
    std::function<int(WSTR *, int *, int)> run;
};

const std::vector<SlotOperation> &slot_operations() {
    static const std::vector<SlotOperation> ops = {
        {"iadd_freq", [](WSTR *w, int *n, int i) { return iadd_freq(w, n, i, 1); }},
        {"icompare_words_s",
         [](WSTR *w, int *n, int i) { return icompare_words_s(w, n, i, u("cat")); }},
    };
    return ops;
}

TEST_F(WstrTable, SlotGuardsRefuseBadAndEmptySlotsAndChangeNothing) {
    ASSERT_EQ(check("dog"), 0);                      // slot 0
    ASSERT_EQ(iadd_word(words, &count, nullptr), 0); // slot 1: used up, no word
    ASSERT_EQ(iadd_word(words, &count, u("")), 0);   // slot 2: empty word
    ASSERT_EQ(check("cat"), 0);                      // slot 3
    ASSERT_EQ(count, 4);
    std::strcpy(reinterpret_cast<char *>(words[6].sWord), "cat"); // a word beyond the count
    const auto before = snapshot(words);

    for (const auto &op : slot_operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(words, &count, 1), -3);
        EXPECT_EQ(op.run(words, &count, 2), -3);
        EXPECT_EQ(op.run(words, &count, 4), -2); // equal to the count, before the empty test
        EXPECT_EQ(op.run(words, &count, 6), -2); // not below the count, whatever it holds
        EXPECT_EQ(op.run(words, &count, kCapacity), -2);
        EXPECT_EQ(op.run(words, &count, -1), -2);
        EXPECT_EQ(op.run(words, &count, INT_MIN), -2);
        EXPECT_EQ(snapshot(words), before);
    }
    EXPECT_EQ(count, 4);
}

TEST_F(WstrTable, EmptySlotTestReadsTheWordAndTheNumberNotTheStatus) {
    ASSERT_EQ(check("cat"), 0);
    ASSERT_EQ(check("dog"), 0);
    words[0].nIndex = 0x7FFF;  // a word, but the number carries the no-word marker
    words[1].nStatus = 0x7FFF; // the marker in the status does not empty a slot
    for (const auto &op : slot_operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(words, &count, 0), -3);
    }
    EXPECT_EQ(icompare_words_s(words, &count, 1, u("dog")), 0);
    EXPECT_EQ(iadd_freq(words, &count, 1, 1), 0);
    EXPECT_EQ(words[1].nFreq, 2);
    // The lookup passes over the marked slot and appends the word again.
    EXPECT_EQ(check("cat"), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(word_of(words[2]), "cat");
}

TEST_F(WstrTable, CompareOrdersBytesAsUnsignedValues) {
    for (const char *w : {"abc", "\xE0", "B"})
        ASSERT_EQ(iadd_word(words, &count, u(w)), 0);
    const struct {
        int slot;
        const char *word;
        int expected;
    } cases[] = {
        {0, "abc", 0},   {0, "abd", -1},  {0, "abb", 1},   {0, "ab", 1},
        {0, "abcd", -1}, {0, "ABC", 1},   {0, "\xE0", -1}, {1, "z", 1},
        {1, "\xE0", 0},  {1, "\xE1", -1}, {2, "b", -1},    {2, "B", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(icompare_words_s(words, &count, c.slot, u(c.word)), c.expected);
    }
}

TEST_F(WstrTable, AddWordAppendsWithoutLookingAndLookupCountsTheFirstEqualSlot) {
    EXPECT_EQ(iadd_word(words, &count, u("cat")), 0);
    EXPECT_EQ(iadd_word(words, &count, u("cat")), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(check("cat"), 0);
    EXPECT_EQ(words[0].nFreq, 2);
    EXPECT_EQ(words[1].nFreq, 1);
    EXPECT_EQ(listing(words), kHeader + "1;\"cat\";2;0\n"
                                        "2;\"cat\";1;0\n");
}

TEST_F(WstrTable, NullWordUsesUpASlotAndLeavesAGapInTheNumbers) {
    ASSERT_EQ(check("one"), 0);
    EXPECT_EQ(iadd_word(words, &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(words[1].nIndex, 2);
    EXPECT_EQ(words[1].nStatus, 0x7FFF);
    EXPECT_EQ(words[1].nFreq, 0);
    EXPECT_EQ(word_of(words[1]), "");
    EXPECT_EQ(icompare_words_s(words, &count, 1, u("one")), -3);
    EXPECT_EQ(iadd_freq(words, &count, 1, 1), -3);

    // The lookup passes over the used-up slot, finds words behind it and appends after it.
    ASSERT_EQ(check("three"), 0);
    EXPECT_EQ(check("three"), 0);
    EXPECT_EQ(check("one"), 0);
    EXPECT_EQ(words[2].nIndex, 3);
    EXPECT_EQ(listing(words), kHeader + "1;\"one\";2;0\n"
                                        "3;\"three\";2;0\n");
}

TEST_F(WstrTable, EmptyWordTakesASlotThatStaysEmpty) {
    EXPECT_EQ(iadd_word(words, &count, u("")), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(words[0].nIndex, 1);
    EXPECT_EQ(words[0].nFreq, 1);
    EXPECT_EQ(words[0].nStatus, 512);
    EXPECT_EQ(icompare_words_s(words, &count, 0, u("")), -3);
    EXPECT_EQ(icompare_words_s(words, &count, 0, u("x")), -3);
    EXPECT_EQ(iadd_freq(words, &count, 0, 1), -3);
    EXPECT_EQ(listing(words), kHeader);
    ASSERT_EQ(check("x"), 0);
    EXPECT_EQ(listing(words), kHeader + "2;\"x\";1;512\n");
}

// A table that the caller made itself, zero-filled rather than by icreate_WSTR: iadd_word
// writes every field that it gives a meaning, the number included.
TEST(WstrCallerTable, AddWordNumbersTheSlotAndMarksANullWord) {
    std::vector<WSTR> table(WSTR_CAPACITY); // all fields zero
    WSTR *words = table.data();
    int count = 0;
    EXPECT_EQ(iadd_word(words, &count, u("cat")), 0);
    EXPECT_EQ(iadd_word(words, &count, nullptr), 0);
    EXPECT_EQ(iadd_word(words, &count, u("a")), 0);
    count = 41; // the number comes from the count, whatever the slots before it hold
    EXPECT_EQ(iadd_word(words, &count, nullptr), 0);
    EXPECT_EQ(count, 42);
    const struct {
        int slot;
        const char *word;
        int index, freq, status;
    } expected[] = {{0, "cat", 1, 1, 0},
                    {1, "", 2, 0, 0x7FFF},
                    {2, "a", 3, 1, 512},
                    {3, "", 0, 0, 0},
                    {41, "", 42, 0, 0x7FFF}};
    for (const auto &e : expected) {
        SCOPED_TRACE("slot " + std::to_string(e.slot));
        EXPECT_EQ(word_of(words[e.slot]), e.word);
        EXPECT_EQ(words[e.slot].nIndex, e.index);
        EXPECT_EQ(words[e.slot].nFreq, e.freq);
        EXPECT_EQ(words[e.slot].nStatus, e.status);
    }
    EXPECT_EQ(listing(words), kHeader + "1;\"cat\";1;0\n"
                                        "3;\"a\";1;512\n");
}

TEST_F(WstrTable, AddWordZeroFillsTheFieldBehindTheWord) {
    std::memset(words[0].sWord, 'z', WSTR_WORD_SIZE); // left-overs in the slot to be used
    ASSERT_EQ(iadd_word(words, &count, u("ab")), 0);
    EXPECT_EQ(word_of(words[0]), "ab");
    for (int k = 2; k < WSTR_WORD_SIZE; ++k)
        EXPECT_EQ(words[0].sWord[k], 0) << k;
}

TEST_F(WstrTable, NegativeCountIsRefusedAsABadSlot) {
    count = -1;
    const auto before = snapshot(words);
    EXPECT_EQ(iadd_word(words, &count, u("cat")), -2);
    EXPECT_EQ(iadd_word(words, &count, nullptr), -2);
    EXPECT_EQ(check("cat"), -2);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(snapshot(words), before);
}

TEST_F(WstrTable, AddFrequencyTakesAnySixteenBitAmount) {
    ASSERT_EQ(check("cat"), 0);
    EXPECT_EQ(iadd_freq(words, &count, 0, 5), 0);
    EXPECT_EQ(words[0].nFreq, 6);
    EXPECT_EQ(iadd_freq(words, &count, 0, -10), 0);
    EXPECT_EQ(words[0].nFreq, -4);
    EXPECT_EQ(iadd_freq(words, &count, 0, 0), 0);
    EXPECT_EQ(words[0].nFreq, -4);
    EXPECT_EQ(listing(words), kHeader + "1;\"cat\";-4;0\n");
}

TEST_F(WstrTable, FrequencyNeverLeavesTheSixteenBitRange) {
    ASSERT_EQ(check("up"), 0);
    ASSERT_EQ(check("down"), 0);

    EXPECT_EQ(iadd_freq(words, &count, 0, kMaxFreq - 1), 0);
    EXPECT_EQ(words[0].nFreq, kMaxFreq);
    const auto at_top = snapshot(words);
    EXPECT_EQ(iadd_freq(words, &count, 0, 1), WSTR_FREQ_LIMIT);
    EXPECT_EQ(iadd_freq(words, &count, 0, SHRT_MAX), WSTR_FREQ_LIMIT);
    EXPECT_EQ(snapshot(words), at_top);
    EXPECT_EQ(iadd_freq(words, &count, 0, SHRT_MIN), 0); // the highest and the lowest
    EXPECT_EQ(words[0].nFreq, -1);

    EXPECT_EQ(iadd_freq(words, &count, 1, -kMaxFreq), 0); // 1 less the highest
    EXPECT_EQ(iadd_freq(words, &count, 1, -2), 0);
    EXPECT_EQ(words[1].nFreq, SHRT_MIN);
    const auto at_bottom = snapshot(words);
    EXPECT_EQ(iadd_freq(words, &count, 1, -1), WSTR_FREQ_LIMIT);
    EXPECT_EQ(iadd_freq(words, &count, 1, SHRT_MIN), WSTR_FREQ_LIMIT);
    EXPECT_EQ(snapshot(words), at_bottom);
    EXPECT_EQ(iadd_freq(words, &count, 1, SHRT_MAX), 0);
    EXPECT_EQ(words[1].nFreq, -1);
}

TEST_F(WstrTable, OccurrenceAfterTheHighestFrequencyIsRefused) {
    for (int k = 0; k < kMaxFreq; ++k)
        ASSERT_EQ(check("again"), 0) << k;
    EXPECT_EQ(words[0].nFreq, kMaxFreq);
    EXPECT_EQ(check("again"), WSTR_FREQ_LIMIT);
    EXPECT_EQ(words[0].nFreq, kMaxFreq);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listing(words), kHeader + "1;\"again\";" + std::to_string(kMaxFreq) + ";0\n");
}

TEST_F(WstrTable, WordsOfAnyLengthAreReadOnlyUpToTheirZeroByte) {
    // Every word lies in a block that ends right after its zero byte.
    for (size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{5}, kWord - 1, kWord}) {
        const std::string w(len, static_cast<char>('a' + len % 26));
        SCOPED_TRACE(len);
        {
            ExactBuffer b(w);
            ASSERT_EQ(ichecking_word_s(words, &count, b.p), 0);
        }
        const int slot = count - 1;
        EXPECT_EQ(word_of(words[slot]), w);
        ExactBuffer again(w);
        EXPECT_EQ(icompare_words_s(words, &count, slot, again.p), 0);
        EXPECT_EQ(ichecking_word_s(words, &count, again.p), 0);
        EXPECT_EQ(words[slot].nFreq, 2);
        EXPECT_EQ(iadd_word(words, &count, again.p), 0);
        EXPECT_EQ(word_of(words[count - 1]), w);
    }
}

TEST_F(WstrTable, WordsDifferingInAnyOneCharacterOrInLengthAreDistinct) {
    // The lookup compares a word in 8-byte units; every byte of every unit must count.
    const std::string base = kLongest;
    std::vector<std::string> seen = {base};
    for (size_t p = 0; p < base.size(); ++p) {
        std::string w = base;
        w[p] = '#';
        seen.push_back(w);
    }
    for (size_t len : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 22u, 23u, 24u, 25u})
        seen.push_back(base.substr(0, len));
    seen.push_back(base.substr(0, kWord - 1));
    for (const std::string &w : seen)
        ASSERT_EQ(check(w), 0) << w;
    ASSERT_EQ(count, static_cast<int>(seen.size()));
    for (const std::string &w : seen)
        ASSERT_EQ(check(w), 0) << w;
    for (size_t n = 0; n < seen.size(); ++n) {
        EXPECT_EQ(word_of(words[n]), seen[n]);
        EXPECT_EQ(words[n].nFreq, 2) << seen[n];
    }
}

TEST_F(WstrTable, LongWordIsStoredAsItsFirstCharactersAndFoundAgain) {
    const std::string prefix = "Donaudampfschifffahrtsgesellschaftskapitaen"s.substr(0, kWord);
    for (const std::string &tail :
         {std::string("c"), std::string("chaftskapitaen"), std::string(200, 'x')}) {
        const std::string w = prefix + tail;
        SCOPED_TRACE(w.size());
        ExactBuffer b(w);
        EXPECT_EQ(ichecking_word_s(words, &count, b.p), 0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(word_of(words[0]), prefix);
        EXPECT_EQ(words[0].sWord[kWord], 0);
        EXPECT_EQ(words[0].nStatus, 0);
        EXPECT_EQ(icompare_words_s(words, &count, 0, b.p), 0);
    }
    EXPECT_EQ(words[0].nFreq, 3);
    EXPECT_EQ(check(prefix), 0); // the characters that count alone are the same word
    EXPECT_EQ(words[0].nFreq, 4);
    EXPECT_EQ(check(prefix.substr(0, kWord - 1)), 0); // one character less is another word
    EXPECT_EQ(count, 2);
    EXPECT_EQ(listing(words), kHeader + "1;\"" + prefix + "\";4;0\n" + "2;\"" +
                                  prefix.substr(0, kWord - 1) + "\";1;0\n");

    // Appending a long word directly stores it cut as well.
    ExactBuffer direct(std::string(kWord + 16, 'L'));
    EXPECT_EQ(iadd_word(words, &count, direct.p), 0);
    EXPECT_EQ(word_of(words[2]), std::string(kWord, 'L'));
    EXPECT_EQ(words[2].sWord[kWord], 0);
}

TEST_F(WstrTable, ListingWritesWordsUnchangedWithoutEscaping) {
    for (const char *w : {"say\"hi\"", "a;b", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xFF", "\x80\xA0z"})
        ASSERT_EQ(check(w), 0) << w;
    ASSERT_EQ(check("a;b"), 0);
    EXPECT_EQ(listing(words), kHeader + "1;\"say\"hi\"\";1;0\n"
                                        "2;\"a;b\";2;0\n"
                                        "3;\"\xCF\xF0\xE8\xE2\xE5\xF2\";1;0\n"
                                        "4;\"\xFF\";1;512\n"
                                        "5;\"\x80\xA0z\";1;0\n");
}

TEST_F(WstrTable, ListingVisitsAllSlotsWhateverTheCount) {
    ASSERT_EQ(check("first"), 0);
    // A word placed in the last slot by hand is listed: the listing looks at the words alone.
    WSTR &last = words[kCapacity - 1];
    std::strcpy(reinterpret_cast<char *>(last.sWord), "last");
    last.nFreq = -7;
    last.nStatus = WSTR_STATUS_NO_WORD;
    EXPECT_EQ(listing(words), kHeader + "1;\"first\";1;0\n" + std::to_string(kCapacity) +
                                  ";\"last\";-7;" + std::to_string(WSTR_STATUS_NO_WORD) + "\n");
}

// Runs one fixed series of calls on a fresh table, either through the simple operations or
// through the language variants, and records every result and the final table. It passes every
// ending of the two operations: words counted, appended, cut to a word's length, missing or empty,
// bad and empty slots, the frequency limit, a negative count, a full table and a count above
// the capacity. Every word lies in a block that ends right after its zero byte.
struct SeriesRun {
    std::vector<int> results;
    std::vector<unsigned char> table;
    int count = 0;
};

SeriesRun run_series(bool variants, int language, int code_table) {
    SeriesRun r;
    WSTR *words = nullptr;
    EXPECT_EQ(icreate_WSTR(&words), 0);
    auto check = [&](const char *w) {
        if (w == nullptr)
            return variants ? ichecking_word(words, &r.count, nullptr, language, code_table)
                            : ichecking_word_s(words, &r.count, nullptr);
        const ExactBuffer b(w);
        return variants ? ichecking_word(words, &r.count, b.p, language, code_table)
                        : ichecking_word_s(words, &r.count, b.p);
    };
    auto compare = [&](int i, const std::string &w) {
        const ExactBuffer b(w);
        return variants ? icompare_words(words, &r.count, i, b.p, language, code_table)
                        : icompare_words_s(words, &r.count, i, b.p);
    };
    // Both operations with the count set to n for the moment.
    auto with_count = [&](int n) {
        const int kept = r.count;
        r.count = n;
        r.results.push_back(check("the"));
        r.results.push_back(check("new"));
        r.results.push_back(compare(0, "the"));
        r.results.push_back(r.count);
        r.count = kept;
    };
    const std::string long_word(40, 'k');
    for (const char *w : {"the", "cat", "the", "", "I", "\xE0\xE1", "The", long_word.c_str()})
        r.results.push_back(check(w));
    r.results.push_back(check(nullptr));
    r.results.push_back(iadd_word(words, &r.count, nullptr));
    r.results.push_back(check("dog"));
    for (int i : {INT_MIN, -1, 0, 1, 2, 5, 6, 7, 8, 100})
        for (const std::string &w : {"the"s, "cat"s, "dog"s, "zzz"s, ""s, "\xE0\xE1"s, "k"s,
                                     long_word, long_word.substr(0, kWord)})
            r.results.push_back(compare(i, w));
    // The frequency limit: "the" at the highest, counted once more.
    r.results.push_back(iadd_freq(words, &r.count, 0, kMaxFreq - 2));
    r.results.push_back(check("the"));
    r.results.push_back(iadd_freq(words, &r.count, 0, -(kMaxFreq - 2)));
    with_count(-1);
    for (int k = 0; r.count < kCapacity && k < 2 * kCapacity; ++k)
        r.results.push_back(check(("v" + std::to_string(k)).c_str()));
    for (const char *w : {"the", "new"})
        r.results.push_back(check(w));
    for (int i : {-1, 0, kCapacity - 1, kCapacity})
        r.results.push_back(compare(i, "the"));
    for (int n : {kCapacity + 1, INT_MAX})
        with_count(n);
    r.table = snapshot(words);
    idelete_WSTR(&words);
    return r;
}

TEST(WstrLanguageVariants, GiveTheSameResultsAsTheSimpleOperations) {
    const SeriesRun simple = run_series(false, 0, 0);
    ASSERT_EQ(simple.count, kCapacity);
    for (const auto &[language, code_table] : std::vector<std::pair<int, int>>{
             {1, 866}, {7, 866}, {7, 1251}, {1, -2}, {7, -2}, {0, 0}, {-1, 12345}, {3, 1251}}) {
        SCOPED_TRACE(std::to_string(language) + "/" + std::to_string(code_table));
        const SeriesRun variant = run_series(true, language, code_table);
        EXPECT_EQ(variant.results, simple.results);
        EXPECT_EQ(variant.count, simple.count);
        EXPECT_TRUE(variant.table == simple.table);
    }
}

} // namespace
