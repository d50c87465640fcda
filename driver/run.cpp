// lexomat's run: each piece of the file cut into words by the library's scanner, the words
// counted in its table of WSTR_CAPACITY entries, and the table written out (driver/program.h
// has the steps around it).
#include "run.h"

#include <cstdlib>

#include "SIMPSCAN.h"
#include "WSTR.h"
#include "program.h"

namespace lexomat {
namespace {

// The scanner's word buffers go to the table as they are.
static_assert(SCAN_WORD_SIZE == WSTR_WORD_SIZE, "scanner and table agree on the word size");

class FixedTable {
  public:
    FixedTable() = default;
    FixedTable(const FixedTable &) = delete;
    FixedTable &operator=(const FixedTable &) = delete;
    ~FixedTable() { idelete_WSTR(&wordchain_); }

    Ending start() {
        return icreate_WSTR(&wordchain_) == WSTR_DONE ? kGoOn : Ending{kNoTable, kTableFailed};
    }

    Ending count(const unsigned char *line) {
        int index = 0;
        for (;;) {
            unsigned char *str = nullptr;
            const short iValueStr = sValid_Word_s(&str, line, &index);
            if (iValueStr == SCAN_NO_MEMORY)
                return {kNoMemory, kIoOrMemory};
            if (iValueStr != SCAN_DONE)
                return kGoOn; // the line is done
            const int iStatus = str[0] != 0 ? ichecking_word_s(wordchain_, &iMax_, str) : WSTR_DONE;
            std::free(str);
            if (iStatus != WSTR_DONE && iStatus != WSTR_NO_WORD)
                return {kWordRefused, kWordFailed};
        }
    }

    Ending finish() { return kGoOn; }

    bool write(std::FILE *out) {
        PrintTextOn_WSTR(wordchain_, out);
        return true; // the caller looks at the stream
    }

  private:
    WSTR *wordchain_ = nullptr;
    int iMax_ = 0;
};

} // namespace

int run(int argc, char **argv, std::FILE *out, std::FILE *err) {
    FixedTable table;
    return run_program(argc, argv, out, err, table);
}

} // namespace lexomat
