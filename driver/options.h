// lexomat-all's command line: its options and files, parsed into one plain struct that the run
// takes, and the texts of its usage and help.
#ifndef LEXOMAT_OPTIONS_H
#define LEXOMAT_OPTIONS_H

#include <string>
#include <vector>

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
    unsigned jobs = 0; // the threads that count: 0 for the engine's choice (block_engine.h)
    std::vector<const char *> files; // in the order named
};

// The most threads --jobs may name.
inline constexpr unsigned kMaxJobs = 256;

enum class Parsed { kRun, kHelp, kVersion, kUsageError };

// Parses argv[1..argc) as GNU tools do: options and files in any order, "--" ends the options,
// a lone "-" is a file name, a value follows its option's "=" or comes as the next argument, and
// a later option overrides an earlier one. --help and --version act where they stand. On
// kUsageError, *reason says what is wrong.
Parsed parse_options(int argc, char **argv, DictionaryOptions *options, std::string *reason);

inline constexpr char kAllUsageLine[] = "Usage: lexomat-all[.exe] [OPTION]... FILE...\n";

// The message of a usage error, for its reason.
std::string usage_message(const std::string &reason);

extern const char kAllHelp[];

} // namespace lexomat

#endif // LEXOMAT_OPTIONS_H
