// Microbenchmarks of the library's per-word path: the table lookup, the two scanners, the
// listing, and the floors a word pays besides (its buffer, the line read).
//
// Every benchmark keeps the state it measures the same from one iteration to the next, with a
// store or two that the loop does anyway; none pauses the timer (PauseTiming costs far more
// than one lookup of a small table).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SIMPSCAN.h"
#include "WSTR.h"

namespace {

// A word as the scanner hands it over: a buffer of the word size, zero-filled behind the word.
struct WordBuf {
    unsigned char b[WSTR_WORD_SIZE] = {};
    explicit WordBuf(const std::string &w) { std::memcpy(b, w.data(), w.size()); }
};

// Small deterministic generator (no dependence on the standard library's distributions).
struct Lcg {
    unsigned long long s;
    explicit Lcg(unsigned long long seed) : s(seed) {}
    unsigned next(unsigned bound) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((s >> 33) % bound);
    }
};

// Distinct pseudo-words of 4 to 10 letters, consonant then vowel, as natural text has them:
// many share their first letters, few share more than two.
std::vector<std::string> make_words(int n, unsigned long long seed) {
    static const char consonants[] = "bcdfghklmnprstvwz";
    static const char vowels[] = "aeiou";
    Lcg rng(seed);
    std::vector<std::string> words;
    while (static_cast<int>(words.size()) < n) {
        std::string w;
        const unsigned len = 4 + rng.next(7);
        while (w.size() < len)
            w += (w.size() % 2 == 0) ? consonants[rng.next(17)] : vowels[rng.next(5)];
        bool seen = false;
        for (const std::string &o : words)
            seen = seen || o == w;
        if (!seen)
            words.push_back(w);
    }
    return words;
}

// A table filled with the first n of words, in that order.
struct Table {
    WSTR *w = nullptr;
    int count = 0;
    Table(const std::vector<std::string> &words, int n) {
        if (icreate_WSTR(&w) != WSTR_DONE)
            std::abort();
        for (int i = 0; i < n; ++i)
            if (ichecking_word_s(w, &count, WordBuf(words[i]).b) != WSTR_DONE)
                std::abort();
    }
    ~Table() { idelete_WSTR(&w); }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;
};

const std::vector<std::string> &vocabulary() {
    static const std::vector<std::string> words = make_words(WSTR_CAPACITY + 1, 7);
    return words;
}

// Tables of 1, 50, half the capacity and all of it but one slot (250 and 499 words).
void lookup_sizes(benchmark::internal::Benchmark *b) {
    b->Arg(1)->Arg(50)->Arg(WSTR_CAPACITY / 2)->Arg(WSTR_CAPACITY - 1);
}

// ichecking_word_s for the word in the last used slot: n - 1 misses, then a hit. The frequency
// is set back after each call, so the 32768th call does not take the refusal path.
void BM_LookupFoundLast(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Table t(vocabulary(), n);
    const WordBuf key(vocabulary()[n - 1]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ichecking_word_s(t.w, &t.count, key.b));
        t.w[n - 1].nFreq = 1;
    }
    if (t.count != n || t.w[n - 1].nFreq != 1)
        state.SkipWithError("the lookup did not find the last word");
    state.counters["per_slot"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupFoundLast)->Apply(lookup_sizes);

// ichecking_word_s for a word the table lacks: n misses, then the append into slot n. Setting
// the count back to n after each call undoes the append (the lookup reads only the used
// slots, and the next append rewrites slot n whole), so the table never grows and every
// iteration scans the same n slots; the restore is one store.
void BM_LookupNotFound(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Table t(vocabulary(), n);
    const WordBuf key(vocabulary()[WSTR_CAPACITY]); // never among the first WSTR_CAPACITY
    for (auto _ : state) {
        benchmark::DoNotOptimize(ichecking_word_s(t.w, &t.count, key.b));
        t.count = n;
    }
    if (std::memcmp(t.w[n].sWord, key.b, WSTR_WORD_SIZE) != 0)
        state.SkipWithError("the lookup did not append the missing word");
    state.counters["per_slot"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupNotFound)->Apply(lookup_sizes);

// Lines of each kind the scanners meet.
std::string repeat_to(const std::string &unit, size_t size) {
    std::string s;
    while (s.size() + unit.size() <= size)
        s += unit;
    return s;
}

enum LineKind { kNatural, kSeparators, kLongRuns, kCyrillic1251 };

const std::string &line_of(LineKind kind) {
    static const std::string lines[] = {
        // natural text: short words, single spaces, a little punctuation (86 bytes)
        "The cat sat on the mat, and the well-known dog barked twice at the moon. I said: no!\n",
        // digits and punctuation between words: most calls give an empty word (92 bytes)
        "in3528cel 71594 bazufic21; Halonu!mamev*086+1)tipizi20\"the91810.heput8the*.67?0vu89 "
        "42.\n",
        // runs far longer than a word holds: the cut-off path, as many as one piece takes
        // (SCAN_LINE_BOUND - 1 bytes with the line feed)
        repeat_to(std::string(123, 'x') + " ", SCAN_LINE_BOUND - 2) + "\n",
        // code page 1251 Cyrillic words (one word per run of 0xC0-0xFF letters)
        repeat_to("\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0, \xea\xee\xf2 \xf1\xe8\xe4\xe5\xeb "
                  "\xed\xe0 \xea\xee\xe2\xf0\xe8\xea\xe5. ",
                  80) +
            "\n",
    };
    return lines[kind];
}

// One iteration: one whole line, every delivered buffer released as the driver does.
template <typename Scan> void scan_line(benchmark::State &state, LineKind kind, Scan scan) {
    const std::string &text = line_of(kind);
    unsigned char line[SCAN_LINE_BOUND] = {};
    std::memcpy(line, text.data(), text.size());
    long calls = 0;
    for (auto _ : state) {
        int pos = 0;
        unsigned char *word = nullptr;
        while (scan(&word, line, &pos) == SCAN_DONE) {
            benchmark::DoNotOptimize(word[0]);
            std::free(word);
            ++calls;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(calls); // scanner calls that delivered a word, empty ones included
}

void BM_ScanSimple(benchmark::State &state, LineKind kind) {
    scan_line(state, kind, sValid_Word_s);
}
BENCHMARK_CAPTURE(BM_ScanSimple, natural, kNatural);
BENCHMARK_CAPTURE(BM_ScanSimple, separators, kSeparators);
BENCHMARK_CAPTURE(BM_ScanSimple, long_runs, kLongRuns);
BENCHMARK_CAPTURE(BM_ScanSimple, cyrillic_1251, kCyrillic1251);

// The letter-only scanner, both alphabets (language 0) of code page 1251.
void BM_ScanLetters(benchmark::State &state, LineKind kind) {
    scan_line(state, kind, [](unsigned char **w, const unsigned char *s, int *pos) {
        return sValid_Word(w, s, pos, 0, 1251);
    });
}
BENCHMARK_CAPTURE(BM_ScanLetters, natural, kNatural);
BENCHMARK_CAPTURE(BM_ScanLetters, separators, kSeparators);
BENCHMARK_CAPTURE(BM_ScanLetters, long_runs, kLongRuns);
BENCHMARK_CAPTURE(BM_ScanLetters, cyrillic_1251, kCyrillic1251);

// The whole per-word path of the driver without the read: natural lines (Zipf-distributed
// words of a vocabulary one below the capacity) scanned, counted and released, against a table that
// already holds every word in order of first appearance. Frequencies are set back every 1024 lines.
void BM_WordPathNatural(benchmark::State &state) {
    const std::vector<std::string> &words = vocabulary();
    const int vocab = WSTR_CAPACITY - 1;
    std::vector<double> cumulative(vocab);
    double sum = 0;
    for (int k = 0; k < vocab; ++k)
        cumulative[k] = (sum += 1.0 / (k + 1));
    Lcg rng(11);
    std::vector<std::string> lines;
    long words_in_text = 0;
    for (int l = 0; l < 256; ++l) {
        std::string line;
        const unsigned n = 6 + rng.next(9);
        for (unsigned j = 0; j < n; ++j) {
            const double u = rng.next(1u << 30) / double(1u << 30) * sum;
            int k = 0;
            while (k < vocab - 1 && cumulative[k] < u)
                ++k;
            line += words[k];
            line += (j + 1 < n) ? (rng.next(10) == 0 ? ", " : " ") : ".\n";
        }
        words_in_text += n;
        lines.push_back(line);
    }
    Table t(words, 0);
    std::vector<std::vector<unsigned char>> buffers;
    for (const std::string &s : lines) {
        buffers.emplace_back(SCAN_LINE_BOUND, 0);
        std::memcpy(buffers.back().data(), s.data(), s.size());
    }
    auto count_line = [&t](const unsigned char *line) {
        int pos = 0;
        unsigned char *word = nullptr;
        while (sValid_Word_s(&word, line, &pos) == SCAN_DONE) {
            if (word[0] != 0)
                benchmark::DoNotOptimize(ichecking_word_s(t.w, &t.count, word));
            std::free(word);
        }
    };
    for (const auto &b : buffers) // fill the table in order of first appearance
        count_line(b.data());
    size_t next = 0;
    for (auto _ : state) {
        count_line(buffers[next].data());
        if (++next == buffers.size())
            next = 0;
        if ((state.iterations() & 1023) == 0)
            for (int i = 0; i < t.count; ++i)
                t.w[i].nFreq = 1;
    }
    if (t.count > WSTR_CAPACITY - 1)
        state.SkipWithError("the text has more distinct words than planned");
    state.counters["words_per_line"] = double(words_in_text) / lines.size();
    state.counters["table"] = t.count;
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * words_in_text / static_cast<long>(lines.size())));
}
BENCHMARK(BM_WordPathNatural);

// Floor: the word buffer that every scanner call makes and the driver releases.
void BM_WordBufferAlloc(benchmark::State &state) {
    for (auto _ : state) {
        void *p = std::calloc(SCAN_WORD_SIZE, 1);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_WordBufferAlloc);

// Reference only, not allowed on the path: malloc and a clear in place of calloc. glibc's
// calloc does not take blocks from the per-thread cache that malloc uses first.
void BM_WordBufferMallocReference(benchmark::State &state) {
    for (auto _ : state) {
        void *p = std::malloc(SCAN_WORD_SIZE);
        benchmark::DoNotOptimize(p);
        std::memset(p, 0, SCAN_WORD_SIZE);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_WordBufferMallocReference);

// Floor: reading lines the way the driver does (clear the SCAN_LINE_BOUND-byte buffer, one
// fgets of at most SCAN_LINE_BOUND - 1 bytes) from a temporary file of natural lines, rewound
// at its end.
void BM_ReadLines(benchmark::State &state) {
    std::FILE *f = std::tmpfile();
    if (f == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::string &line = line_of(kNatural);
    for (int i = 0; i < 4096; ++i)
        std::fputs(line.c_str(), f);
    std::rewind(f);
    unsigned char buf[SCAN_LINE_BOUND];
    for (auto _ : state) {
        std::memset(buf, 0, sizeof buf);
        if (std::fgets(reinterpret_cast<char *>(buf), sizeof buf, f) == nullptr)
            std::rewind(f);
        benchmark::DoNotOptimize(buf[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(line.size()));
    std::fclose(f);
}
BENCHMARK(BM_ReadLines);

// The listing of a full table (WSTR_CAPACITY words) on /dev/null, flushed every time.
void BM_PrintFullTable(benchmark::State &state) {
    Table t(vocabulary(), WSTR_CAPACITY);
    std::FILE *sink = std::fopen("/dev/null", "w");
    std::FILE *probe = std::tmpfile();
    if (sink == nullptr || probe == nullptr) {
        state.SkipWithError("cannot open /dev/null or a temporary file");
        return;
    }
    PrintTextOn_WSTR(t.w, probe);
    const long listing = std::ftell(probe);
    std::fclose(probe);
    for (auto _ : state) {
        PrintTextOn_WSTR(t.w, sink);
        std::fflush(sink);
    }
    std::fclose(sink);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * listing);
    state.counters["per_row"] = benchmark::Counter(
        WSTR_CAPACITY, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintFullTable);

} // namespace

BENCHMARK_MAIN();
