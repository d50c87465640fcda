// lexomat-all's run: the listing that lexomat would write if its table had no limit on the
// number of words and none on a word's frequency. The text is counted in blocks on several
// threads by the block engine (block_engine.h) with the byte rule (block_rule.h), in a hash
// table (word_counts.h); driver/program.h has the steps around it, the same as lexomat's.
#include "run.h"

#include "block_engine.h"
#include "block_rule.h"
#include "listing.h"
#include "program.h"
#include "word_counts.h"

namespace lexomat {
namespace {

class OpenTable {
  public:
    explicit OpenTable(const BlockSettings &settings) : settings_(settings) {}

    Ending start() { return kGoOn; }

    Ending read(std::FILE *input, std::FILE *err) {
        const ByteRule rule;
        const StreamsCounted counted = count_streams(rule, &input, 1, settings_, words_);
        if (counted.ending.message == nullptr && counted.ended_at_read)
            std::fputs(kDone, err);
        return counted.ending;
    }

    bool write(std::FILE *out) {
        std::fputs(kListingHeader, out);
        return words_.write_rows(out);
    }

  private:
    BlockSettings settings_;
    WordCounts words_;
};

} // namespace

int run_all(int argc, char **argv, std::FILE *out, std::FILE *err) {
    BlockSettings settings;
    settings.block_size = block_size_from_environment();
    // --jobs=N before the file; argv[first] stands for the program's name, which is not read.
    int first = 0;
    while (first + 1 < argc) {
        const JobsArgument jobs = parse_jobs(argv[first + 1], &settings.jobs);
        if (jobs == JobsArgument::kOther)
            break;
        if (jobs == JobsArgument::kBad) {
            std::fputs(kUsage, err);
            return kUsageError;
        }
        ++first;
    }
    OpenTable table(settings);
    return run_program(argc - first, argv + first, out, err, table);
}

} // namespace lexomat
