// The library keeps no state between calls and may be used from several threads at once on
// tables, lines and streams of their own. A workload calls every function of the interface on
// lines made from a seed and writes down everything the calls give back; the tests compare what
// it writes down when it runs alone, again after other runs, and in eight threads at once.
//
// Wrong results show in the plain suite: the threads start every round together on a barrier and
// run many rounds, so that calls of different threads overlap. Under ThreadSanitizer the same
// test reports the data races themselves.
#include "SIMPSCAN.h"
#include "WSTR.h"
#include "hex_dump.h"
#include "ruseng.h"
#include "scan_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;
constexpr int kLinesPerRun = 4;
constexpr int kLineLength = SCAN_LINE_BOUND - 1; // the longest line of a 750-byte line buffer

const int kCodeTables[] = {RUSENG_CP866, RUSENG_CP1251, RUSENG_TABLE_M2};
const int kLanguages[] = {RUSENG_ENGLISH, RUSENG_RUSSIAN, 0};

// What a run of the workload writes down: numbers and bytes, one after the other.
class Record {
  public:
    void value(long v) { text_ += std::to_string(v) + ' '; }
    void bytes(const unsigned char *s, size_t n) {
        text_.append(reinterpret_cast<const char *>(s), n);
        text_ += '|';
    }
    void word(const unsigned char *w) {
        bytes(w, strnlen(reinterpret_cast<const char *>(w), SCAN_WORD_SIZE));
    }
    const std::string &text() const { return text_; }

  private:
    std::string text_;
};

// A line of kLineLength bytes from a seed: runs of word characters of many kinds (Latin letters,
// hyphens, bytes of the upper half) from 1 to 40 long, so that some are cut to 29, between
// separators (spaces, digits, punctuation).
std::vector<unsigned char> make_line(unsigned seed) {
    static const char kSeparators[] = " ,.;0123456789\t";
    std::vector<unsigned char> line;
    // A linear congruential generator modulo 2^31, reckoned without overflow.
    unsigned long long state = seed * 7919ull + 1;
    const auto next = [&state] {
        state = (state * 1103515245ull + 12345ull) % 0x80000000ull;
        return static_cast<unsigned>(state >> 16);
    };
    while (line.size() < kLineLength) {
        for (unsigned k = 1 + next() % 40; k > 0 && line.size() < kLineLength; --k) {
            const unsigned kind = next() % 8;
            line.push_back(static_cast<unsigned char>(kind == 0  ? '-'
                                                      : kind < 4 ? 'a' + next() % 26
                                                                 : 0x80 + next() % 0x80));
        }
        if (line.size() < kLineLength)
            line.push_back(static_cast<unsigned char>(kSeparators[next() % 15]));
    }
    line.push_back(0);
    return line;
}

// Scans a line to its end, writing down each word and position, and counts every word that is
// not empty into the table with count.
template <typename Scan, typename Count>
void scan_and_count(Record &r, const std::vector<unsigned char> &line, Scan scan, Count count) {
    int index = 0;
    unsigned char *word = nullptr;
    short status;
    while ((status = scan(&word, line.data(), &index)) == SCAN_DONE) {
        r.word(word);
        r.value(index);
        if (word[0] != 0)
            r.value(count(word));
        std::free(word);
    }
    r.value(status);
}

// Making and closing a temporary file is not safe from several threads in every C runtime
// (Windows' names two at once alike), so the threads take turns at it; the listing itself is
// written without a lock. Windows' runtime also names its files in turn from the same start in
// every process, so that one may be taken by another test's process: the next name is tried.
std::mutex temporary_files;

FILE *new_stream() {
    const std::lock_guard<std::mutex> lock(temporary_files);
    FILE *f = nullptr;
    for (int attempt = 0; f == nullptr && attempt < 100; ++attempt)
        f = std::tmpfile();
    return f;
}

void close_stream(FILE *f) {
    const std::lock_guard<std::mutex> lock(temporary_files);
    std::fclose(f);
}

// Everything PrintTextOn_WSTR writes on a stream of this run's own.
void list(Record &r, const WSTR *table) {
    FILE *f = new_stream();
    if (f == nullptr) {
        r.value(-1000); // shows as a difference from the lone run's record
        return;
    }
    PrintTextOn_WSTR(table, f);
    std::rewind(f);
    std::vector<unsigned char> text;
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<unsigned char>(c));
    close_stream(f);
    r.bytes(text.data(), text.size());
}

// Every function of the interface, on tables and lines of this run's own, with the language and
// code table the seed selects.
std::string workload(unsigned seed) {
    Record r;
    const int language = kLanguages[seed % 3], code_table = kCodeTables[seed / 3 % 3];
    r.value(ienable_create_WSTR());
    WSTR *simple = nullptr, *letters = nullptr;
    int n_simple = 0, n_letters = 0;
    r.value(icreate_WSTR(&simple));
    r.value(icreate_WSTR(&letters));
    if (simple == nullptr || letters == nullptr) {
        idelete_WSTR(&simple);
        idelete_WSTR(&letters);
        return r.text();
    }

    std::vector<unsigned char> line;
    for (unsigned k = 0; k < kLinesPerRun; ++k) {
        line = make_line(seed * kLinesPerRun + k);
        scan_and_count(r, line, sValid_Word_s, [&](const unsigned char *w) {
            return ichecking_word_s(simple, &n_simple, w);
        });
        scan_and_count(
            r, line,
            [&](unsigned char **w, const unsigned char *s, int *i) {
                return sValid_Word(w, s, i, language, code_table);
            },
            [&](const unsigned char *w) {
                return ichecking_word(letters, &n_letters, w, language, code_table);
            });
    }
    r.value(n_simple);
    r.value(n_letters);

    // Each slot compared with the word of the slot after it, and with its own.
    for (int i = 0; i < n_simple; ++i) {
        r.value(icompare_words_s(simple, &n_simple, i, simple[(i + 1) % n_simple].sWord));
        r.value(icompare_words(simple, &n_simple, i, simple[i].sWord, language, code_table));
    }
    r.value(iadd_freq(simple, &n_simple, 0, static_cast<short>(seed)));
    r.value(iadd_freq(letters, &n_letters, n_letters - 1, 3));
    r.value(iadd_word(letters, &n_letters, nullptr));
    r.value(iadd_word(letters, &n_letters, line.data() + seed % 100));
    list(r, simple);
    list(r, letters);

    // sCopyToWord on a block of the last line.
    const size_t length = 10 + seed % 30;
    auto *block = static_cast<unsigned char *>(std::malloc(length + 1));
    if (block != nullptr) {
        std::memcpy(block, line.data(), length);
        block[length] = 0;
        unsigned char *copy = sCopyToWord(block);
        if (copy != nullptr) {
            r.word(copy);
            std::free(copy);
        } else {
            std::free(block);
        }
    }

    // The character functions over every byte, read from a line of this run's own.
    unsigned char bytes[256];
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b) {
        const auto c = bytes[b];
        r.value(is_valid_symbol(b, bytes));
        r.value(is_valid_alphabet(b, bytes, language, code_table));
        r.value(cis_engalphabet(c));
        for (int t = 0; t < 3; ++t) {
            const int table = kCodeTables[(seed + t) % 3];
            r.value(cis_rusalphabet(c, table));
            r.value(cis_rusupper(c, table));
            r.value(cis_ruslower(c, table));
            r.value(cto_rusupper(c, table));
            r.value(cto_ruslower(c, table));
        }
    }

    r.value(idelete_WSTR(&simple));
    r.value(idelete_WSTR(&letters));
    r.value(simple == nullptr && letters == nullptr);
    return r.text();
}

// Where two records part, with a little of each from there; empty when they are equal.
std::string difference(const std::string &expected, const std::string &got) {
    if (expected == got)
        return {};
    size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        ++at;
    return "the records part at byte " + std::to_string(at) + " of " +
           std::to_string(expected.size()) + ": expected \"" +
           lexomat_test::printable(expected, at, 40) + "\", got \"" +
           lexomat_test::printable(got, at, 40) + "\"";
}

std::vector<std::string> lone_runs() {
    std::vector<std::string> records;
    for (unsigned seed = 0; seed < kThreads; ++seed)
        records.push_back(workload(seed));
    return records;
}

TEST(NoState, ALoneRunGivesTheSameResultsAfterOtherRuns) {
    const std::vector<std::string> first = lone_runs();
    // The seeds give runs of their own, so that a result left over from one run shows in another.
    for (unsigned seed = 1; seed < kThreads; ++seed)
        EXPECT_NE(first[seed], first[seed - 1]) << "seed " << seed;
    const std::vector<std::string> again = lone_runs();
    for (unsigned seed = 0; seed < kThreads; ++seed)
        EXPECT_EQ(difference(first[seed], again[seed]), "") << "seed " << seed;
}

// All threads wait at the barrier until the last one arrives, round after round.
class Barrier {
  public:
    explicit Barrier(int count) : count_(count) {}
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        const long round = round_;
        if (++waiting_ == count_) {
            waiting_ = 0;
            ++round_;
            all_here_.notify_all();
        } else {
            all_here_.wait(lock, [&] { return round_ != round; });
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_here_;
    const int count_;
    int waiting_ = 0;
    long round_ = 0;
};

TEST(Threads, EveryFunctionInEightThreadsAtOnceGivesTheResultsOfALoneRun) {
    const std::vector<std::string> lone = lone_runs();
    struct Outcome {
        int wrong_rounds = 0;
        std::string first_difference;
    };
    std::vector<Outcome> outcomes(kThreads);
    Barrier barrier(kThreads);
    std::vector<std::thread> threads;
    for (unsigned seed = 0; seed < kThreads; ++seed) {
        threads.emplace_back([&, seed] {
            Outcome &o = outcomes[seed];
            for (int round = 0; round < kRounds; ++round) {
                barrier.wait();
                const std::string d = difference(lone[seed], workload(seed));
                if (!d.empty() && o.wrong_rounds++ == 0)
                    o.first_difference = "round " + std::to_string(round) + ": " + d;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (unsigned seed = 0; seed < kThreads; ++seed)
        EXPECT_EQ(outcomes[seed].wrong_rounds, 0)
            << "thread " << seed << " of " << kThreads << ", " << kRounds << " rounds; "
            << outcomes[seed].first_difference;
}

} // namespace
