// lexomat-all's run: the listing that lexomat would write if its table had no limit on the
// number of words and none on a word's frequency, or, with options, a dictionary of the letters
// of a language, in one case, over several files, most frequent first. The options are parsed
// into DictionaryOptions (options.h), the words taken by a rule of word_rules.h and counted in
// hash tables (word_counts.h), block by block on several threads (block_engine.h);
// driver/program.h has the steps around it, the same as lexomat's.
#include "run.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "block_engine.h"
#include "charclass.h"
#include "lexomat_version.h"
#include "listing.h"
#include "options.h"
#include "program.h"
#include "row_writer.h"
#include "word_counts.h"
#include "word_rules.h"

namespace lexomat {
namespace {

// The table of a run over the rule's words, listed in order of first appearance or most
// frequent first (ties in order of first appearance), each word as it is or as spelling writes
// it.
template <typename Rule> class OpenTable {
  public:
    OpenTable(const Rule &rule, const BlockSettings &settings, bool by_frequency,
              const WordCounts::Spelling *spelling)
        : rule_(rule), by_frequency_(by_frequency), spelling_(spelling),
          engine_(BlockCount(rule_), settings, words_) {}
    OpenTable(const OpenTable &) = delete;
    OpenTable &operator=(const OpenTable &) = delete;
    ~OpenTable() { std::free(order_); }

    Ending start() { return kGoOn; }

    std::size_t cut(const unsigned char *block, std::size_t size) const {
        return rule_.cut(block, size);
    }
    std::size_t shrink(unsigned char *block, std::size_t size) const {
        return rule_.shrink(block, size);
    }

    bool room(std::size_t rest, BlockRoom *room) { return engine_.room(rest, room); }
    bool grow(std::size_t size, BlockRoom *room) { return engine_.grow(size, room); }
    Ending count(unsigned char *block, std::size_t size, bool at_end) {
        return engine_.count(block, size, at_end);
    }

    Ending finish() {
        const Ending counted = engine_.finish();
        if (counted.message != nullptr)
            return counted;
        if (!words_.flush())
            return {kNoMemory, kIoOrMemory};
        const RowChunks *const parted = engine_.listing(); // never with by_frequency_
        const std::size_t n = parted != nullptr ? parted->rows() : words_.size();
        if (!writer_.make(n, engine_.jobs(), parted != nullptr))
            return {kNoMemory, kIoOrMemory};
        if (!by_frequency_ || n == 0)
            return kGoOn;
        order_ = static_cast<std::uint32_t *>(std::calloc(n, sizeof *order_));
        if (order_ == nullptr)
            return {kNoMemory, kIoOrMemory};
        for (std::size_t k = 0; k < n; ++k)
            order_[k] = static_cast<std::uint32_t>(k);
        std::stable_sort(order_, order_ + n, [this](std::uint32_t a, std::uint32_t b) {
            return words_.frequency(a) > words_.frequency(b);
        });
        return kGoOn;
    }

    bool write(std::FILE *out) {
        std::fputs(kListingHeader, out);
        if (const RowChunks *const parted = engine_.listing())
            return writer_.write(out, *parted, spelling_);
        return writer_.write(out, words_, order_, spelling_);
    }

  private:
    Rule rule_;
    bool by_frequency_;
    const WordCounts::Spelling *spelling_;
    WordCounts words_;
    BlockEngine engine_;             // after words_, which it counts into, and before order_
    std::uint32_t *order_ = nullptr; // the entries most frequent first, with --sort=freq
    RowWriter writer_;
};

template <typename Rule>
int run_rule(const Rule &rule, const DictionaryOptions &options, const FileWalk &files,
             const WordCounts::Spelling *spelling, std::FILE *out, std::FILE *err) {
    BlockSettings settings;
    settings.jobs = static_cast<unsigned>(options.jobs);
    settings.block_size = block_size_from_environment();
    settings.sharing = sharing_from_environment();
    settings.list_parts = options.sort != DictionaryOptions::Sort::kFrequency;
    OpenTable<Rule> table(rule, settings, options.sort == DictionaryOptions::Sort::kFrequency,
                          spelling);
    return run_files(files, options.file_count, out, err, table);
}

// Writes --help's or --version's text.
int write_text(const char *text, std::FILE *out, std::FILE *err) {
    std::fputs(text, out);
    if (std::fflush(out) == 0 && !std::ferror(out))
        return kSuccess;
    std::fputs(kWriteFailed, err);
    return kIoOrMemory;
}

} // namespace

int run_all(int argc, char **argv, std::FILE *out, std::FILE *err) {
    using Options = DictionaryOptions;
    Options options;
    UsageError error;
    switch (parse_options(argc, argv, &options, &error)) {
    case Parsed::kUsageError:
        write_usage_error(error, err);
        return kUsageError;
    case Parsed::kHelp:
        return write_text(kAllHelp, out, err);
    case Parsed::kVersion:
        return write_text("lexomat-all " LEXOMAT_VERSION "\n", out, err);
    case Parsed::kRun:
        break;
    }
    const bool utf8 = options.table == Options::Table::kUtf8;
    const int table = options.table == Options::Table::kCp866     ? RUSENG_CP866
                      : options.table == Options::Table::kTableM2 ? RUSENG_TABLE_M2
                      : options.table == Options::Table::kNone    ? 0
                                                                  : RUSENG_CP1251;
    const ByteClasses *classes = classes_of(table);
    const FileWalk files(argc, argv);
    if (options.letters == Options::Letters::kBytes)
        return run_rule(ByteRule(options.fold, classes, utf8), options, files, nullptr, out, err);
    const int language = options.letters == Options::Letters::kEnglish   ? RUSENG_ENGLISH
                         : options.letters == Options::Letters::kRussian ? RUSENG_RUSSIAN
                                                                         : 0;
    return run_rule(LetterRule(language, classes, options.fold, utf8), options, files,
                    utf8 ? &kUtf8Spelling.of : nullptr, out, err);
}

} // namespace lexomat
