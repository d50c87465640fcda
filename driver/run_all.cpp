// lexomat-all's run: the listing that lexomat would write if its table had no limit on the
// number of words and none on a word's frequency. The words are taken by the library's own word
// loop (source/word_scan.h) where they stand in the piece, and counted in a hash table
// (word_counts.h); driver/program.h has the steps around it, the same as lexomat's.
#include "run.h"

#include "charclass.h"
#include "listing.h"
#include "program.h"
#include "word_counts.h"
#include "word_scan.h"

namespace lexomat {
namespace {

class OpenTable {
  public:
    Ending start() { return kGoOn; }

    Ending count(const unsigned char *line) {
        for (const unsigned char *p = line; *p != 0;) {
            const unsigned char *const word = p;
            int length = 0;
            p = take_word(p, &length, simple_word_char);
            if (length != 0 && !words_.add(word, length))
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
