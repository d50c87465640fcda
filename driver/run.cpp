// lexomat's run: each piece of the file cut into words by the library's scanner, the words
// counted in its table of WSTR_CAPACITY entries, and the table written out (driver/program.h
// has the steps around it and the pieces).
#include "run.h"

#include <cstddef>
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

    std::size_t cut(const unsigned char *block, std::size_t size) const {
        return byte_rule_cut(block, size);
    }
    // Never called: a full block holds whole pieces.
    std::size_t shrink(const unsigned char *, std::size_t size) const { return size; }

    bool room(std::size_t rest, BlockRoom *room) { return block_.room(rest, room); }
    bool grow(std::size_t size, BlockRoom *room) { return block_.grow(size, room); }

    Ending count(unsigned char *block, std::size_t size, bool) {
        return for_each_piece(block, size,
                              [this](const unsigned char *line) { return count_line(line); });
    }

    Ending finish() { return kGoOn; }

    bool write(std::FILE *out) {
        PrintTextOn_WSTR(wordchain_, out);
        return true; // the caller looks at the stream
    }

  private:
    Ending count_line(const unsigned char *line) {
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

    OneBlock block_;
    WSTR *wordchain_ = nullptr;
    int iMax_ = 0;
};

} // namespace

int run(int argc, char **argv, std::FILE *out, std::FILE *err) {
    if (argc != 2) {
        std::fputs(kUsage, err);
        return kUsageError;
    }
    FixedTable table;
    return run_files(argv + 1, 1, out, err, table);
}

} // namespace lexomat
