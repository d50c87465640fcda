#include "options.h"

#include <cstring>
#include <string>

namespace lexomat {
namespace {

using Options = DictionaryOptions;

template <typename Value> struct Choice {
    const char *name;
    Value value;
};

// Sets *value to the choice named text; false when none is.
template <typename Value, std::size_t N>
bool choose(const Choice<Value> (&choices)[N], const std::string &text, Value *value) {
    for (const Choice<Value> &choice : choices) {
        if (text == choice.name) {
            *value = choice.value;
            return true;
        }
    }
    return false;
}

template <typename Value, std::size_t N> std::string names_of(const Choice<Value> (&choices)[N]) {
    std::string names;
    for (std::size_t k = 0; k < N; ++k)
        names += std::string(k == 0 ? "" : k + 1 == N ? " or " : ", ") + choices[k].name;
    return names;
}

constexpr Choice<Options::Letters> kLetters[] = {
    {"en", Options::Letters::kEnglish},
    {"ru", Options::Letters::kRussian},
    {"all", Options::Letters::kBoth},
};
constexpr Choice<Options::Table> kTables[] = {
    {"866", Options::Table::kCp866},
    {"1251", Options::Table::kCp1251},
    {"-2", Options::Table::kTableM2},
    {"utf-8", Options::Table::kUtf8},
};
constexpr Choice<Fold> kFolds[] = {{"lower", Fold::kLower}, {"upper", Fold::kUpper}};
constexpr Choice<Options::Sort> kSorts[] = {
    {"first", Options::Sort::kFirst},
    {"freq", Options::Sort::kFrequency},
};

// Takes the value of the option name; false (and *reason) when it is none of its choices.
template <typename Value, std::size_t N>
bool take(const Choice<Value> (&choices)[N], const std::string &name, const std::string &value,
          Value *field, std::string *reason) {
    if (choose(choices, value, field))
        return true;
    *reason = "invalid value '" + value + "' for '--" + name + "'; valid: " + names_of(choices);
    return false;
}

// Takes the value of --jobs: a number from 1 to kMaxJobs; false (and *reason) for any other.
bool take_jobs(const std::string &value, unsigned *jobs, std::string *reason) {
    unsigned n = 0;
    bool number = !value.empty();
    for (const char c : value) {
        if (c < '0' || c > '9' || n > kMaxJobs) {
            number = false;
            break;
        }
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (number && n >= 1 && n <= kMaxJobs) {
        *jobs = n;
        return true;
    }
    *reason = "invalid value '" + value + "' for '--jobs'; valid: a number from 1 to " +
              std::to_string(kMaxJobs);
    return false;
}

} // namespace

Parsed parse_options(int argc, char **argv, Options *options, std::string *reason) {
    bool files_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (files_only || arg == "-" || arg.empty() || arg[0] != '-') {
            options->files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            files_only = true;
            continue;
        }
        if (arg[1] != '-') {
            *reason = "unknown option '" + arg + "'";
            return Parsed::kUsageError;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        const bool flag = name == "help" || name == "version";
        const bool valued = name == "letters" || name == "table" || name == "fold" ||
                            name == "sort" || name == "jobs";
        if (!flag && !valued) {
            *reason = "unknown option '--" + name + "'";
            return Parsed::kUsageError;
        }
        if (flag && equals != std::string::npos) {
            *reason = "option '--" + name + "' takes no value";
            return Parsed::kUsageError;
        }
        if (flag)
            return name == "help" ? Parsed::kHelp : Parsed::kVersion;
        if (equals == std::string::npos && i + 1 == argc) {
            *reason = "option '--" + name + "' needs a value";
            return Parsed::kUsageError;
        }
        const std::string value = equals != std::string::npos ? arg.substr(equals + 1) : argv[++i];
        const bool taken = name == "letters"
                               ? take(kLetters, name, value, &options->letters, reason)
                           : name == "table" ? take(kTables, name, value, &options->table, reason)
                           : name == "fold"  ? take(kFolds, name, value, &options->fold, reason)
                           : name == "jobs"  ? take_jobs(value, &options->jobs, reason)
                                             : take(kSorts, name, value, &options->sort, reason);
        if (!taken)
            return Parsed::kUsageError;
    }
    const bool cyrillic = options->letters == Options::Letters::kRussian ||
                          options->letters == Options::Letters::kBoth;
    if (cyrillic && options->table == Options::Table::kNone) {
        *reason = std::string("'--letters=") +
                  (options->letters == Options::Letters::kRussian ? "ru" : "all") +
                  "' needs '--table'";
        return Parsed::kUsageError;
    }
    if (options->files.empty()) {
        *reason = "no file named";
        return Parsed::kUsageError;
    }
    return Parsed::kRun;
}

std::string usage_message(const std::string &reason) {
    return "\nlexomat-all: " + reason + "\n" + kAllUsageLine +
           "Try 'lexomat-all --help' for more information.\n";
}

const char kAllHelp[] =
    "Usage: lexomat-all[.exe] [OPTION]... FILE...\n"
    "Write the frequency dictionary of the words of the FILEs, read in the order\n"
    "named, as one listing on standard output.\n"
    "\n"
    "  --letters=LANG  a word is a run of letters: en (A-Z, a-z), ru (the Cyrillic\n"
    "                  letters of the table) or all (both); without it, a word is\n"
    "                  a run of bytes from 0x41 up and hyphens, as lexomat takes it\n"
    "  --table=TABLE   the text's code table: 866, 1251, -2 or utf-8; needed by\n"
    "                  --letters=ru and --letters=all\n"
    "  --fold=CASE     count every word in lower or upper case\n"
    "  --sort=ORDER    first: in order of first appearance (the default);\n"
    "                  freq: most frequent first\n"
    "  --jobs=N        count on N threads (1 to 256); the default: the processors\n"
    "                  the text has use for\n"
    "  --help          write this help and exit\n"
    "  --version       write the version and exit\n"
    "  --              end the options\n"
    "\n"
    "See lexomat-all(1).\n";

} // namespace lexomat
