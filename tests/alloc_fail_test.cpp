// Tests of the library's allocations: which blocks it asks for, which it releases, and what it
// does when the allocator has nothing to give. This executable is linked with
// -Wl,--wrap=calloc -Wl,--wrap=free, so every calloc and free of the library (and of this file)
// passes through the wrappers of wrapped_alloc.h before reaching the real allocator.
#include "SIMPSCAN.h"
#include "WSTR.h"
#include "scan_support.h"
#include "wrapped_alloc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

auto &g_log = wrapped_alloc::state;

// Records the allocator calls made between start() and stop(); optionally makes calloc fail.
void start(bool fail) {
    wrapped_alloc::start(fail);
}
void stop() {
    wrapped_alloc::stop();
}

using scan_support::not_set;
using scan_support::Scanner;

class ScannerAllocFailure : public ::testing::TestWithParam<scan_support::NamedScanner> {};

TEST_P(ScannerAllocFailure, ReportsMinusFiveBeforeAnyEndOfLineTest) {
    const Scanner &scan = GetParam().scan;
    const unsigned char line[] = "ab\n";
    // Start of a word, inside a word, on the zero byte, past the bound, negative.
    for (int pos : {0, 1, 3, SCAN_LINE_BOUND + 1, -1}) {
        SCOPED_TRACE(pos);
        int index = pos;
        unsigned char *str = not_set();
        start(true);
        const short status = scan(&str, line, &index);
        stop();
        EXPECT_EQ(status, SCAN_NO_MEMORY);
        EXPECT_EQ(str, nullptr);
        EXPECT_EQ(index, pos);
        EXPECT_EQ(g_log.frees, 0);
    }
    // With memory back, the scan goes on from the untouched position.
    int index = 0;
    unsigned char *str = nullptr;
    ASSERT_EQ(scan(&str, line, &index), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(str), "ab");
    EXPECT_EQ(index, 3);
    std::free(str);
}

INSTANTIATE_TEST_SUITE_P(BothScanners, ScannerAllocFailure, scan_support::both_scanners(),
                         lexomat_test::case_name<scan_support::NamedScanner>);

TEST(AllocFailure, CreateTableReportsMinusFourAndKeepsTheHandle) {
    WSTR kept[1] = {};
    WSTR *words = kept;
    start(true);
    const int status = icreate_WSTR(&words);
    stop();
    EXPECT_EQ(status, WSTR_NO_MEMORY);
    EXPECT_EQ(words, kept);
    EXPECT_EQ(g_log.callocs, 1);

    words = nullptr;
    start(true);
    EXPECT_EQ(icreate_WSTR(&words), WSTR_NO_MEMORY);
    stop();
    EXPECT_EQ(words, nullptr);
}

TEST(AllocFailure, CopyToWordGivesNullAndLeavesTheInputToTheCaller) {
    auto *in = static_cast<unsigned char *>(std::malloc(4));
    ASSERT_NE(in, nullptr);
    std::memcpy(in, "abc", 4);
    start(true);
    unsigned char *out = sCopyToWord(in);
    stop();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_log.frees, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(in), "abc");
    std::free(in);
}

TEST(Allocation, TableIsOneBlockOfItsEntriesReleasedByDelete) {
    WSTR *words = nullptr;
    int count = 0;
    start(false);
    ASSERT_EQ(icreate_WSTR(&words), 0);
    const unsigned char *w[] = {reinterpret_cast<const unsigned char *>("the"),
                                reinterpret_cast<const unsigned char *>("cat")};
    const int beyond = WSTR_CAPACITY + 100; // more words than the table holds
    for (int k = 0; k < beyond; ++k)        // lookups, appends and a full table allocate nothing
        ichecking_word_s(words, &count, k < 100 ? w[k % 2] : nullptr);
    for (int k = 0; k < beyond; ++k) {
        const std::string s = "w" + std::to_string(k);
        ichecking_word_s(words, &count, reinterpret_cast<const unsigned char *>(s.c_str()));
    }
    EXPECT_EQ(count, WSTR_CAPACITY);
    FILE *sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    const int callocs_before_listing = g_log.callocs;
    PrintTextOn_WSTR(words, sink);
    std::fclose(sink);
    EXPECT_EQ(g_log.callocs, callocs_before_listing);
    WSTR *const block = words;
    EXPECT_EQ(idelete_WSTR(&words), 0);
    EXPECT_EQ(idelete_WSTR(&words), 0);
    stop();

    // Only the table's block was asked for from calloc; only it was released by the table.
    ASSERT_GE(g_log.callocs, 1);
    EXPECT_EQ(g_log.nmemb[0], std::size_t{WSTR_CAPACITY});
    EXPECT_EQ(g_log.size[0], sizeof(WSTR));
    EXPECT_EQ(g_log.given[0], block);
    EXPECT_EQ(g_log.callocs, 1);
    int block_frees = 0;
    for (int k = 0; k < g_log.frees; ++k)
        block_frees += g_log.freed[k] == block;
    EXPECT_EQ(block_frees, 1);
}

TEST(Allocation, ScannerMakesOneWordBufferPerCallAndReleasesItAtTheEnd) {
    const unsigned char line[] = "a, b";
    int index = 0;
    unsigned char *words[4] = {};
    short status[5] = {};
    start(false);
    for (int k = 0; k < 4; ++k)
        status[k] = sValid_Word_s(&words[k], line, &index);
    unsigned char *end = not_set();
    status[4] = sValid_Word_s(&end, line, &index);
    stop();

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(status[k], 0) << k;
    EXPECT_EQ(status[3], SCAN_END);
    EXPECT_EQ(status[4], SCAN_END);
    EXPECT_EQ(end, nullptr);
    ASSERT_EQ(g_log.callocs, 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(g_log.nmemb[k], std::size_t{SCAN_WORD_SIZE}) << k;
        EXPECT_EQ(g_log.size[k], 1u) << k;
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(g_log.given[k], words[k]) << k;
    // The two end-of-line calls released their own buffers and nothing else.
    ASSERT_EQ(g_log.frees, 2);
    EXPECT_EQ(g_log.freed[0], g_log.given[3]);
    EXPECT_EQ(g_log.freed[1], g_log.given[4]);
    for (int k = 0; k < 3; ++k)
        std::free(words[k]);
}

TEST(Allocation, CopyToWordReleasesItsInputOnlyOnSuccess) {
    auto *in = static_cast<unsigned char *>(std::malloc(4));
    ASSERT_NE(in, nullptr);
    std::memcpy(in, "abc", 4);
    start(false);
    unsigned char *out = sCopyToWord(in);
    stop();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(g_log.callocs, 1);
    EXPECT_EQ(g_log.nmemb[0], std::size_t{SCAN_WORD_SIZE});
    EXPECT_EQ(g_log.size[0], 1u);
    EXPECT_EQ(g_log.given[0], out);
    ASSERT_EQ(g_log.frees, 1);
    EXPECT_EQ(g_log.freed[0], static_cast<void *>(in));
    const unsigned char expected[SCAN_WORD_SIZE] = {'a', 'b', 'c'};
    EXPECT_EQ(std::memcmp(out, expected, SCAN_WORD_SIZE), 0);
    std::free(out);

    // An empty input is refused before anything is allocated or released.
    auto *empty = static_cast<unsigned char *>(std::malloc(1));
    ASSERT_NE(empty, nullptr);
    empty[0] = 0;
    start(false);
    EXPECT_EQ(sCopyToWord(empty), nullptr);
    stop();
    EXPECT_EQ(g_log.callocs, 0);
    EXPECT_EQ(g_log.frees, 0);
    std::free(empty);
}

} // namespace
