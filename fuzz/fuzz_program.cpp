// libFuzzer target: the whole of lexomat, in process (program_harness.h). Each input becomes a
// file that lexomat::run reads; its standard output, standard error and exit code are compared
// byte for byte with a model of the program written here from its rules alone (word_model.h, and
// the word characters of tests/support/code_tables.h):
//
// - the file is read in pieces as fgets reads it with a 750-byte buffer: a piece ends after a
//   line feed, after 749 bytes, or at the end of the file; a zero byte ends the scan of a piece;
// - a word is a run of bytes each 0x2D or from 0x41 up; a longer run than 29 bytes counts as its
//   first 29;
// - 500 distinct words fit: any word after the 500th distinct one is stored ends the run with
//   the word message and exit code 4; so does a word counted 32767 times already;
// - the end of the file found by a read that delivers nothing writes the closing message; found
//   by the read of a last piece (no line feed, fewer than 749 bytes), it writes none;
// - the listing: the header line, a row "%d;\"%s\";%d;%d" per word in order of first appearance
//   (status 0, or 512 for a one-byte word other than "I"), then two line breaks.
#include <cstddef>
#include <string>
#include <vector>

#include "code_tables.h"
#include "program_harness.h"
#include "run.h"
#include "word_model.h"

namespace {

// ---- The model ------------------------------------------------------------------------------

using program_harness::Outcome;

const char kDone[] = "\nProgram terminated succesfully!\n";
const char kWordRefused[] = "\nError 004: permanent Error\nPlease contact with author\n";
constexpr std::size_t kMaxWord = 29;

// Counts the words of one piece; false when one is refused.
bool scan(const std::string &piece, word_model::WordCounts &table) {
    const std::size_t end = piece.find('\0');
    const std::string text = piece.substr(0, end);
    const auto word_byte = [&text](std::size_t k) {
        return code_tables::is_word_byte(static_cast<unsigned char>(text[k]));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!word_byte(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && word_byte(j))
            ++j;
        if (table.count(text.substr(i, j - i < kMaxWord ? j - i : kMaxWord)) !=
            word_model::WordCounts::kCounted)
            return false;
        i = j;
    }
    return true;
}

std::string listing(const word_model::WordCounts &table) {
    std::string out = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";
    const std::vector<std::string> &words = table.words();
    for (std::size_t k = 0; k < words.size(); ++k) {
        const int status = word_model::is_full_word(words[k]) ? 0 : 512;
        out += std::to_string(k + 1) + ";\"" + words[k] + "\";" +
               std::to_string(table.counts()[k]) + ";" + std::to_string(status) + "\n";
    }
    return out + "\n\n";
}

Outcome model(const std::string &file) {
    word_model::WordCounts table;
    Outcome result;
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    std::size_t at = 0;
    bool end_of_file = false; // the stream's end-of-file indicator
    for (;;) {
        if (end_of_file)
            break; // found by the read of the last piece: no message
        if (at == file.size()) {
            result.err = kDone; // a read that delivers nothing
            break;
        }
        const word_model::Piece piece = word_model::next_piece(bytes, file.size(), at);
        end_of_file = piece.hit_end;
        const bool counted = scan(file.substr(at, piece.length), table);
        at += piece.length;
        if (!counted) {
            result.err = kWordRefused;
            result.code = 4;
            return result;
        }
    }
    result.out = listing(table);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return program_harness::test_one_input(data, size, lexomat::run, model);
}
