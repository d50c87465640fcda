// libFuzzer target: arbitrary bytes as the lines of a text, cut into words by both scanners and
// counted in word tables, the way the program reads a file.
//
// Input: byte 0 chooses the language, byte 1 the code table (see kLanguages, kCodeTables); the
// rest is the text. It is split into pieces as the program reads a file (program_model.h), and
// each lands zero-filled in a buffer of SCAN_LINE_BOUND bytes, so a zero byte inside it ends the
// line for the scanners.
//
// Every scanner result is checked against the bytes of the line: the status, the position, the
// word buffer and its zero end, the cut of a long run and the class of each stored byte, by the
// word characters and letters written out as data in tests/support/code_tables.h (not the
// library's own character tests). Every non-empty word goes to ichecking_word_s, whose results
// and final table are checked against the counts of the model of the program, under lexomat's
// limits (program_model.h).
// Any broken promise traps.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "SIMPSCAN.h"
#include "WSTR.h"
#include "code_tables.h"
#include "program_model.h"
#include "ruseng.h"

namespace {

constexpr int kLanguages[] = {RUSENG_ENGLISH, RUSENG_RUSSIAN, 0, 2, -1, 8, INT_MAX, INT_MIN};
// Every code table of code_tables.h, then numbers that name none.
const std::vector<int> kCodeTables = [] {
    std::vector<int> tables;
    for (const code_tables::CyrillicTable &t : code_tables::kCyrillicTables)
        tables.push_back(t.number);
    for (int none : {0, -1, 1252, INT_MAX, INT_MIN})
        tables.push_back(none);
    return tables;
}();
constexpr std::size_t kLineBuffer = program_model::kPiece + 1; // a piece and its zero end
constexpr int kMaxChars = static_cast<int>(program_model::kMaxWord);

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// The listing goes nowhere; the stream is opened once for the whole run.
FILE *sink() {
#ifdef _WIN32
    static FILE *devnull = std::fopen("NUL", "w");
#else
    static FILE *devnull = std::fopen("/dev/null", "w");
#endif
    check(devnull != nullptr);
    return devnull;
}

// A word table together with what it should hold (program_model.h).
struct CountedTable {
    WSTR *table = nullptr;
    int used = 0;
    program_model::Counts model{program_model::lexomat_limits()};

    // A word the model refuses is refused as the table being full when it holds all the words it
    // can, else as the word's count being at its highest.
    void add(const unsigned char *word) {
        const bool counted = model.count(reinterpret_cast<const char *>(word));
        const int status = ichecking_word_s(table, &used, word);
        if (counted)
            check(status == WSTR_DONE);
        else if (model.words().size() == program_model::kTableWords)
            check(status == WSTR_FULL && used == WSTR_CAPACITY);
        else
            check(status == WSTR_FREQ_LIMIT);
        check(used == static_cast<int>(model.words().size()));
    }

    // Every used slot holds the model's word, number, count and status; the rest are empty.
    void verify() const {
        for (int i = 0; i < WSTR_CAPACITY; ++i) {
            const WSTR &slot = table[i];
            if (i >= used) {
                check(slot.sWord[0] == 0);
                continue;
            }
            const std::string &word = model.words()[i];
            check(slot.nIndex == i + 1 &&
                  static_cast<std::uint64_t>(slot.nFreq) == model.counts()[i]);
            check(std::memcmp(slot.sWord, word.c_str(), word.size() + 1) == 0);
            for (std::size_t k = word.size(); k < WSTR_WORD_SIZE; ++k)
                check(slot.sWord[k] == 0);
            check(slot.nStatus == program_model::status_of(word));
        }
    }
};

// Runs one scanner over the line to its end, checking every result against the line itself,
// and counts the non-empty words. is_word_char(line, i) is the oracle's answer for the scanner's
// character test: the byte when it belongs to a word, else 0.
template <typename Scan, typename IsWordChar>
void scan_line(const unsigned char *line, Scan scan, IsWordChar is_word_char, CountedTable &out) {
    const int length = static_cast<int>(strnlen(reinterpret_cast<const char *>(line), kLineBuffer));
    check(length < static_cast<int>(kLineBuffer));
    int pos = 0;
    for (;;) {
        const int before = pos;
        unsigned char *word = reinterpret_cast<unsigned char *>(0x1); // must be overwritten
        const short status = scan(&word, line, &pos);
        if (status == SCAN_END) {
            check(word == nullptr && pos == before && before == length);
            // The end repeats and leaves the position alone.
            check(scan(&word, line, &pos) == SCAN_END && word == nullptr && pos == length);
            return;
        }
        check(status == SCAN_DONE && word != nullptr);
        check(pos > before && pos <= length);
        // The call consumed a run of word characters, then one separator unless the line ended.
        const bool ended_by_separator = is_word_char(line, pos - 1) == 0;
        check(ended_by_separator || pos == length);
        const int end_of_run = ended_by_separator ? pos - 1 : pos;
        for (int i = before; i < end_of_run; ++i)
            check(is_word_char(line, i) != 0);
        const int expected = end_of_run - before < kMaxChars ? end_of_run - before : kMaxChars;
        // The buffer holds the run's first bytes (each passing the test) and zero bytes behind.
        for (int k = 0; k < expected; ++k)
            check(word[k] == line[before + k] && is_word_char(word, k) == word[k]);
        for (int k = expected; k < SCAN_WORD_SIZE; ++k)
            check(word[k] == 0);
        if (word[0] != 0)
            out.add(word);
        std::free(word);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const int language = kLanguages[data[0] % (sizeof kLanguages / sizeof kLanguages[0])];
    const int code_table = kCodeTables[data[1] % kCodeTables.size()];
    data += 2;
    size -= 2;

    CountedTable simple, letters;
    if (icreate_WSTR(&simple.table) != WSTR_DONE)
        return 0;
    if (icreate_WSTR(&letters.table) != WSTR_DONE) {
        idelete_WSTR(&simple.table);
        return 0;
    }

    const auto simple_scan = [](unsigned char **w, const unsigned char *s, int *p) {
        return sValid_Word_s(w, s, p);
    };
    const auto simple_test = [](const unsigned char *s, int i) {
        return code_tables::is_word_byte(s[i]) ? s[i] : 0;
    };
    const auto letter_scan = [language, code_table](unsigned char **w, const unsigned char *s,
                                                    int *p) {
        return sValid_Word(w, s, p, language, code_table);
    };
    const auto letter_test = [language, code_table](const unsigned char *s, int i) {
        return code_tables::is_language_letter(s[i], language, code_table) ? s[i] : 0;
    };

    const std::string text(reinterpret_cast<const char *>(data), size);
    unsigned char line[kLineBuffer];
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = program_model::next_piece(text, at).length;
        std::memset(line, 0, sizeof line);
        std::memcpy(line, data + at, n);
        at += n;
        scan_line(line, simple_scan, simple_test, simple);
        scan_line(line, letter_scan, letter_test, letters);
    }

    // A position above the bound is the end of the line, and no byte is read: the one-byte
    // block lets the address sanitizer catch any read.
    auto *tiny = static_cast<unsigned char *>(std::calloc(1, 1));
    check(tiny != nullptr);
    for (int beyond : {SCAN_LINE_BOUND + 1, INT_MAX}) {
        unsigned char *word = nullptr;
        int pos = beyond;
        check(sValid_Word_s(&word, tiny, &pos) == SCAN_END && word == nullptr && pos == beyond);
        check(sValid_Word(&word, tiny, &pos, language, code_table) == SCAN_END && word == nullptr &&
              pos == beyond);
    }
    std::free(tiny);

    for (CountedTable *t : {&simple, &letters}) {
        t->verify();
        PrintTextOn_WSTR(t->table, sink());
        check(idelete_WSTR(&t->table) == WSTR_DONE && t->table == nullptr);
    }
    return 0;
}
