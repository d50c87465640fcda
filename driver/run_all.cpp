// lexomat-all's run: the listing that lexomat would write if its table had no limit on the
// number of words and none on a word's frequency. The words are taken by the library's own word
// loop (source/word_scan.h), eight bytes at a time, where they stand in the piece, and counted in
// a hash table (word_counts.h); driver/program.h has the steps around it, the same as lexomat's.
#include "run.h"

#include "listing.h"
#include "program.h"
#include "word_counts.h"
#include "word_scan.h"

namespace lexomat {
namespace {

static_assert(PieceReader::kSlack >= kScanSlack, "a piece can be scanned eight bytes at a time");

class OpenTable {
  public:
    Ending start() { return kGoOn; }

    Ending count(const unsigned char *line) {
        for (const unsigned char *p = line; *p != 0;) {
            WordKey &key = words_.next_key();
            p = take_key(p, &key);
            if (key_length(key) != 0 && !words_.add_next())
                return {kNoMemory, kIoOrMemory};
        }
        return kGoOn;
    }

    Ending finish() { return words_.flush() ? kGoOn : Ending{kNoMemory, kIoOrMemory}; }

    bool write(std::FILE *out) {
        std::fputs(kListingHeader, out);
        return words_.write_rows(out);
    }

  private:
    WordCounts words_;
};

} // namespace

int run_all(int argc, char **argv, std::FILE *out, std::FILE *err) {
    OpenTable table;
    return run_program(argc, argv, out, err, table);
}

} // namespace lexomat
