// lexomat-all's word table driven directly: words that share a home slot and a tag, probes that
// run past the index's last slot on insertion and on growth, counts past 16 bits, merges, and
// a first chunk small enough that a test fills every chunk to its last entry. The expected rows
// come from the rule alone: every distinct word once, in order of first appearance, with the
// number of times it was given.
#include "named_cases.h"
#include "word_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using lexomat::WordCounts;
using lexomat::WordKey;
using Rows = std::vector<std::pair<std::string, std::uint64_t>>;

WordKey key(const std::string &word) {
    return lexomat::key_of(reinterpret_cast<const unsigned char *>(word.data()),
                           static_cast<int>(word.size()));
}

// The words in order of first appearance, each with its count.
Rows expected_rows(const std::vector<std::string> &words) {
    Rows rows;
    std::map<std::string, std::size_t> row_of;
    for (const std::string &w : words) {
        const auto found = row_of.emplace(w, rows.size());
        if (found.second)
            rows.emplace_back(w, 0);
        ++rows[found.first->second].second;
    }
    return rows;
}

Rows rows_of(const WordCounts &table) {
    Rows rows;
    table.each([&rows](const WordKey &k, std::uint64_t count) {
        std::string word;
        for (int i = 0; i < lexomat::key_length(k); ++i)
            word += static_cast<char>(lexomat::key_byte(k, i));
        rows.emplace_back(word, count);
    });
    return rows;
}

// Compares by size and the first differing row, not by a diff of the whole.
void expect_rows(const Rows &got, const Rows &want) {
    ASSERT_EQ(got.size(), want.size()) << "rows";
    for (std::size_t n = 0; n < want.size(); ++n)
        ASSERT_EQ(got[n], want[n]) << "row " << n + 1;
}

// The n distinct words "w0", "w1", ... spelled in base 26.
std::vector<std::string> distinct(int n, const std::string &stem = "w") {
    std::vector<std::string> words;
    for (int k = 0; k < n; ++k) {
        std::string w = stem;
        for (int rest = k;; rest /= 26) {
            w += static_cast<char>('a' + rest % 26);
            if (rest < 26)
                break;
        }
        words.push_back(w);
    }
    return words;
}

// Every word with the same hash: the same home slot, the last one, and the same tag.
std::uint64_t last_slot(const WordKey &) {
    return ~std::uint64_t{0};
}
// The last slot for a home while the index has at most 2^16 slots, with tags that differ: a
// probe for a word walks the run past the words of other tags.
std::uint64_t last_slot_own_tags(const WordKey &k) {
    return 0xFFFF000000000000u | (WordCounts::own_hash(k) & 0xFFFF) << 32;
}
// Sixteen hashes, by the word's second byte: groups of words that share home and tag, their
// runs of slots merging and running past the last slot.
std::uint64_t second_byte(const WordKey &k) {
    return (k.unit[0] >> 8 & 0x0F) << 60 | 0x0FFFFFFFFFFFFFFFu;
}

// Words that differ in one place of one 8-byte unit only, or in their length only.
std::vector<std::string> near_words() {
    const std::string base = "abcdefghijklmnopqrstuvwxyzABC"; // the longest word, 29 bytes
    std::vector<std::string> words = {base};
    for (std::size_t at : {0u, 7u, 8u, 15u, 16u, 23u, 24u, 28u}) {
        std::string w = base;
        w[at] = '-';
        words.push_back(w);
    }
    for (std::size_t length : {1u, 8u, 9u, 24u, 25u, 28u})
        words.push_back(base.substr(0, length));
    return words;
}

struct TableCase {
    const char *name;
    WordCounts::Hash hash;
    std::vector<std::string> words; // given in this order
};

class Table : public ::testing::TestWithParam<TableCase> {};

// Given one by one, and given once more after a flush: the same rows with twice the counts.
TEST_P(Table, ListsEveryWordOnceInOrderOfFirstAppearance) {
    WordCounts::Make make;
    make.hash = GetParam().hash;
    WordCounts table(make);
    for (int round = 1; round <= 2; ++round) {
        for (const std::string &w : GetParam().words)
            ASSERT_TRUE(table.add(key(w)));
        ASSERT_TRUE(table.flush());
    }
    std::vector<std::string> twice = GetParam().words;
    twice.insert(twice.end(), GetParam().words.begin(), GetParam().words.end());
    expect_rows(rows_of(table), expected_rows(twice));
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<TableCase> table_cases() {
    const std::vector<std::string> near = near_words();
    // Words given in three rounds, each word in a round again: found after every growth.
    const std::vector<std::string> many =
        concat(concat(distinct(30000), distinct(30000)), distinct(90000));
    return {
        // Words sharing home and tag: the keys tell them apart, in every unit and by length.
        {"SameHomeAndTag", last_slot, concat(near, near)},
        // Every probe of an insertion starts at the last slot and runs on at the first; at 513
        // and 1025 words the index grows, and every slot wraps again there.
        {"WrapPastTheLastSlot", last_slot, concat(distinct(1100), distinct(1100))},
        {"SixteenHashes", second_byte, concat(distinct(700), distinct(700))},
        // The same past the size counted into at once, where a word's entry is fetched ahead
        // from the first slot of its run with its tag.
        {"WrapPastTheLastSlotAhead", last_slot_own_tags, concat(distinct(9000), distinct(9000))},
        // The table's own hash through many growths, past the size counted into at once.
        {"OwnHash", WordCounts::own_hash, many},
    };
}

LEXOMAT_NAMED_CASES(Cases, Table, ::testing::ValuesIn(table_cases()));

// Counts past 16 and 24 bits one word at a time (an entry keeps a count's low 24 bits beside
// its word), and past 32 bits by merges.
TEST(TableCount, PassesSixteenTwentyFourAndThirtyTwoBits) {
    WordCounts once, merged, many;
    for (int k = 0; k < 70000; ++k)
        ASSERT_TRUE(once.add(key("the")));
    ASSERT_TRUE(once.add(key("end")));
    ASSERT_TRUE(once.flush());
    expect_rows(rows_of(once), {{"the", 70000}, {"end", 1}});
    const std::uint64_t past_24_bits = (std::uint64_t{1} << 24) + 3;
    ASSERT_TRUE(many.add(key("first")));
    for (std::uint64_t k = 0; k < past_24_bits; ++k)
        ASSERT_TRUE(many.add(key("the")));
    ASSERT_TRUE(many.flush());
    expect_rows(rows_of(many), {{"first", 1}, {"the", past_24_bits}});
    // Merged 70,000 times: 4.9 G.
    for (int k = 0; k < 70000; ++k)
        ASSERT_TRUE(merged.merge(once));
    ASSERT_TRUE(merged.flush());
    expect_rows(rows_of(merged), {{"the", 4900000000u}, {"end", 70000}});
}

// A merge takes the words of the other table in its order, those it has not counted yet
// last, and adds the counts: a word's first appearance is in the first table that has it.
TEST(TableMerge, AddsTheOtherTablesWordsInItsOrder) {
    for (const int n : {10, 40000}) { // counted at once, and counted some words later
        SCOPED_TRACE(n);
        const std::vector<std::string> first = distinct(n, "a"), second = distinct(2 * n, "b");
        WordCounts a, b, whole;
        for (const std::string &w : first)
            ASSERT_TRUE(a.add(key(w)) && whole.add(key(w)));
        const std::vector<std::string> rest = concat(concat(second, first), second);
        for (const std::string &w : rest)
            ASSERT_TRUE(b.add(key(w)) && whole.add(key(w)));
        ASSERT_TRUE(a.merge(b)); // b not flushed: some of its words wait
        ASSERT_TRUE(a.flush() && whole.flush());
        expect_rows(rows_of(a), expected_rows(concat(first, rest)));
        expect_rows(rows_of(a), rows_of(whole));
    }
}

// A merge that marks: each of the other table's words is marked where it is new to the table,
// and counted as merge counts it; a word given to add_marking, likewise, counted once. An append
// takes words as new without a lookup; the index takes them at the next lookup, so that a word
// given again is found, not stored twice.
TEST(TableMerge, MarksTheNewWordsAndIndexesTheAppendedOnesAtTheNextLookup) {
    for (const int n : {10, 40000}) { // counted at once, and counted some words later
        SCOPED_TRACE(n);
        const std::vector<std::string> old_words = distinct(n, "a"),
                                       other_words = concat(distinct(n, "b"), old_words);
        WordCounts table, other;
        for (const std::string &w : old_words)
            ASSERT_TRUE(table.add(key(w)));
        for (const std::string &w : concat(other_words, other_words))
            ASSERT_TRUE(other.add(key(w)));
        ASSERT_TRUE(table.flush() && other.flush());
        std::vector<unsigned char> marks(other.size(), 0);
        for (std::size_t k = 0; k < other.size(); ++k)
            ASSERT_TRUE(table.merge_marking(other, k, &marks[k]));
        ASSERT_TRUE(table.flush());
        for (std::size_t k = 0; k < other.size(); ++k)
            ASSERT_EQ(marks[k], k < static_cast<std::size_t>(n) ? 1 : 0) << "entry " << k;
        expect_rows(rows_of(table),
                    expected_rows(concat(old_words, concat(other_words, other_words))));

        // The same words given to a table one by one, each counted once.
        WordCounts given;
        for (const std::string &w : old_words)
            ASSERT_TRUE(given.add(key(w)));
        std::vector<unsigned char> given_marks(other_words.size(), 0);
        for (std::size_t k = 0; k < other_words.size(); ++k) {
            given.next_key() = key(other_words[k]);
            ASSERT_TRUE(given.add_marking(&given_marks[k]));
        }
        ASSERT_TRUE(given.flush());
        EXPECT_EQ(given_marks, std::vector<unsigned char>(marks.begin(), marks.end()));
        expect_rows(rows_of(given), expected_rows(concat(old_words, other_words)));

        WordCounts appended;
        for (std::size_t k = 0; k < other.size(); ++k)
            ASSERT_TRUE(appended.append(other, k));
        const std::vector<std::string> again = concat(distinct(n, "c"), other_words);
        for (const std::string &w : again)
            ASSERT_TRUE(appended.add(key(w)));
        ASSERT_TRUE(appended.flush());
        expect_rows(rows_of(appended),
                    expected_rows(concat(concat(other_words, other_words), again)));
    }
}

// A first chunk of one entry: chunk c holds 2^c entries, so a few thousand words fill the
// first and the last entry of many chunks, and every chunk in turn until the last is full and
// the next word is refused, the words before it all listed.
TEST(TableChunks, EveryChunkFilledToItsLastEntry) {
    WordCounts::Make make;
    make.first_chunk_bits = 0;
    WordCounts table(make);
    std::vector<std::string> words;
    std::uint64_t refused_at = 0;
    for (std::uint64_t n = 0; n < (std::uint64_t{1} << 22); ++n) {
        words.push_back("w" + std::to_string(n));
        if (!table.add(key(words.back())) || !table.flush()) {
            refused_at = n;
            words.pop_back();
            break;
        }
    }
    // Chunks of 1, 2, 4 ... entries are full at 2^k - 1 words, with k at least 16 (2^16 - 1
    // entries of 40 bytes fit any address space).
    EXPECT_GE(refused_at, (std::uint64_t{1} << 16) - 1);
    EXPECT_EQ(refused_at & (refused_at + 1), 0u) << refused_at << " is not 2^k - 1";
    EXPECT_EQ(table.size(), refused_at);
    expect_rows(rows_of(table), expected_rows(words));
}

} // namespace
