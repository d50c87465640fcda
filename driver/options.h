// lexomat-all's command line: its options, parsed into one plain struct that the run takes, its
// files, walked in argv where they stand, and its usage and help. Nothing here allocates or
// throws.
#ifndef LEXOMAT_OPTIONS_H
#define LEXOMAT_OPTIONS_H

#include <cstddef>
#include <cstdio>

#include "word_rules.h"

namespace lexomat {

struct DictionaryOptions {
    enum class Letters { kBytes, kEnglish, kRussian, kBoth }; // kBytes: lexomat's words
    enum class Table { kNone, kCp866, kCp1251, kTableM2, kUtf8 };
    enum class Sort { kFirst, kFrequency };

    Letters letters = Letters::kBytes;
    Table table = Table::kNone;
    Fold fold = Fold::kNone;
    Sort sort = Sort::kFirst;
    int jobs = 0;               // the threads asked for, 1 to 256; 0: not given
    std::size_t file_count = 0; // the files named (see FileWalk)
};

// What is wrong with a command line, in pieces that point into argv: written out by
// write_usage_error.
struct UsageError {
    enum class Kind {
        kNone,
        kUnknownOption, // text: the argument as given
        kTakesNoValue,  // text: the option's name
        kNeedsValue,    // text: the option's name
        kInvalidValue,  // text: the option's name, value its value
        kNeedsTable,    // text: the value of --letters
        kNoFile,
    };
    Kind kind = Kind::kNone;
    const char *text = "";
    std::size_t text_size = 0;
    const char *value = "";
    int option = -1; // with kInvalidValue: the option whose values are listed
};

// The most threads --jobs may name.
inline constexpr int kMaxJobs = 256;

enum class Parsed { kRun, kHelp, kVersion, kUsageError };

// Parses argv[1..argc) as GNU tools do: options and files in any order, "--" ends the options,
// a lone "-" is a file name, a value follows its option's "=" or comes as the next argument, and
// a later option overrides an earlier one. --help and --version act where they stand. On
// kUsageError, *error says what is wrong.
Parsed parse_options(int argc, char **argv, DictionaryOptions *options, UsageError *error);

// The files of a command line that parse_options took, in the order named: *walk is the file
// at hand, ++walk the next one.
class FileWalk {
  public:
    FileWalk(int argc, char **argv);
    const char *operator*() const { return argv_[at_]; }
    FileWalk &operator++();

  private:
    int argc_;
    char **argv_;
    int at_ = 0, next_ = 1; // the file at hand, and the argument after it
    bool files_only_ = false;
};

inline constexpr char kAllUsageLine[] = "Usage: lexomat-all[.exe] [OPTION]... FILE...\n";

// Writes the message of a usage error.
void write_usage_error(const UsageError &error, std::FILE *err);

extern const char kAllHelp[];

} // namespace lexomat

#endif // LEXOMAT_OPTIONS_H
