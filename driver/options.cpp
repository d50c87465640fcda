/*
 * Turns a command line into DictionaryOptions and a count of files, and says what is wrong when it
 * can't. One argument reader decides what is a file, an option or an option's value; parse_options
 * uses it to fill the options, and FileWalk uses it again to step through the files, so the two
 * agree on which arguments are files. The choice tables serve both the parsing of values and the
 * lists in error messages. Results and errors point into argv or at literals, so argv must outlive
 * them.
 */
#include "options.h"

#include <cstring>

namespace lexomat {
namespace {

using Options = DictionaryOptions;

template <typename Value> struct Choice {
    const char *name;
    Value value;
};

// Sets *value to the choice named text; false when none is.
template <typename Value, std::size_t N>
bool choose(const Choice<Value> (&choices)[N], const char *text, Value *value) {
    for (const Choice<Value> &choice : choices) {
        if (std::strcmp(text, choice.name) == 0) {
            *value = choice.value;
            return true;
        }
    }
    return false;
}

// Writes the choices' names as "a, b or c".
template <typename Value, std::size_t N>
void write_names(const Choice<Value> (&choices)[N], std::FILE *err) {
    for (std::size_t k = 0; k < N; ++k) {
        // The test for the first name comes first, so a table of one choice would get no " or ".
        // kLetters comes out as "en, ru or all".
        std::fputs(k == 0 ? "" : k + 1 == N ? " or " : ", ", err);
        std::fputs(choices[k].name, err);
    }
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
// Fold::kNone has no name here, nor have Letters::kBytes and Table::kNone above: these defaults
// hold only while their option is not given.
constexpr Choice<Fold> kFolds[] = {{"lower", Fold::kLower}, {"upper", Fold::kUpper}};
constexpr Choice<Options::Sort> kSorts[] = {
    {"first", Options::Sort::kFirst},
    {"freq", Options::Sort::kFrequency},
};

// The long options, in the order of kOptionNames.
enum Option {
    // The value is the index into kOptionNames, and takes_a_value relies on valued options
    // standing before kHelpOption. A new valued option also needs its own case in take and in
    // write_usage_error, where the default stands for --jobs.
    kLettersOption,
    kTableOption,
    kFoldOption,
    kSortOption,
    kJobsOption,
    kHelpOption,
    kVersionOption,
    kOptionCount
};
constexpr const char *kOptionNames[kOptionCount] = {"letters", "table", "fold",   "sort",
                                                    "jobs",    "help",  "version"};

// Every option before --help takes a value.
bool takes_a_value(int option) {
    return option < kHelpOption;
}

// One argument of a command line, read where it stands.
struct Argument {
    enum class Kind { kFile, kEndOfOptions, kOption } kind = Kind::kFile;
    int option = -1;           // the option named, or -1 for none
    const char *name = "";     // the option's name, after "--"
    std::size_t name_size = 0; // its bytes, up to its "=" or end
    // "--bogus=3" gives 7, so that a message shows "--bogus" without the value.
    std::size_t shown = 0;     // the bytes of the argument that name the option
    bool has_equals = false;
    const char *value = nullptr; // after "=", or the next argument; null when none
    int next = 0;                // the argument after it (and after its value)
};

// Reads argv[at], with the argument after it when that is the value of its option.
Argument read_argument(int argc, char **argv, int at, bool files_only) {
    const char *arg = argv[at];
    Argument a;
    a.next = at + 1;
    // files_only is tested first, so that after "--" even "--jobs" is a file. arg[1] is read only
    // when arg[0] is a hyphen, hence never behind the end of "".
    if (files_only || arg[0] != '-' || arg[1] == '\0')
        return a; // a file: "" and "-" too
    if (std::strcmp(arg, "--") == 0) {
        a.kind = Argument::Kind::kEndOfOptions;
        return a;
    }
    a.kind = Argument::Kind::kOption;
    // option stays -1, which parse_options reports as an unknown option, with the whole argument
    // shown.
    if (arg[1] != '-') {
        a.shown = std::strlen(arg);
        return a; // no short options
    }
    a.name = arg + 2;
    const char *equals = std::strchr(a.name, '=');
    a.has_equals = equals != nullptr;
    a.name_size = a.has_equals ? static_cast<std::size_t>(equals - a.name) : std::strlen(a.name);
    a.shown = 2 + a.name_size;
    for (int k = 0; k < kOptionCount; ++k) {
        // The sizes are compared first because the name may end at "=" rather than at a zero byte.
        // The match is exact: "--job" does not name --jobs.
        if (std::strlen(kOptionNames[k]) == a.name_size &&
            std::memcmp(kOptionNames[k], a.name, a.name_size) == 0)
            a.option = k;
    }
    // "--jobs=" gives an empty value, not a null one, so it is reported as an invalid value and
    // not as a missing one.
    if (a.has_equals) {
        a.value = equals + 1;
    } else if (a.option >= 0 && takes_a_value(a.option) && at + 1 < argc) {
        // The next argument is taken whatever it looks like; "--table -2" depends on this, as "-2"
        // by itself would be read as an unknown option.
        a.value = argv[at + 1];
        a.next = at + 2;
    }
    return a;
}

// Sets *jobs to text as a decimal number from 1 to kMaxJobs; false when it is none.
bool take_jobs(const char *text, int *jobs) {
    int n = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (*p - '0');
        // Tested after every digit, so n never exceeds 256 * 10 + 9 = 2569 and a long run of
        // digits can't overflow. "300" goes 3, 30, 300 and is refused.
        if (n > kMaxJobs)
            return false;
    }
    if (n < 1)
        return false; // "" and 0
    *jobs = n;
    return true;
}

// Sets the field of a valued option to value; false when it is none of its values.
bool take(int option, const char *value, Options *options) {
    switch (option) {
    case kLettersOption:
        return choose(kLetters, value, &options->letters);
    case kTableOption:
        return choose(kTables, value, &options->table);
    case kFoldOption:
        return choose(kFolds, value, &options->fold);
    case kSortOption:
        return choose(kSorts, value, &options->sort);
    default:
        return take_jobs(value, &options->jobs);
    }
}

Parsed fail(UsageError *error, UsageError::Kind kind, const char *text, std::size_t text_size) {
    error->kind = kind;
    error->text = text;
    error->text_size = text_size;
    return Parsed::kUsageError;
}

} // namespace

// Stops at the first error. The options are filled on the way, so after any result but kRun they
// hold just what stood before that point.
Parsed parse_options(int argc, char **argv, Options *options, UsageError *error) {
    using Kind = UsageError::Kind;
    bool files_only = false;
    for (int i = 1; i < argc;) {
        const Argument a = read_argument(argc, argv, i, files_only);
        const char *arg = argv[i];
        i = a.next;
        if (a.kind == Argument::Kind::kFile) {
            ++options->file_count;
            continue;
        }
        if (a.kind == Argument::Kind::kEndOfOptions) {
            files_only = true;
            continue;
        }
        if (a.option < 0)
            return fail(error, Kind::kUnknownOption, arg, a.shown);
        const bool valued = takes_a_value(a.option);
        // Tested before the option acts, so "--help=x" is an error and not a request for help.
        if (!valued && a.has_equals)
            return fail(error, Kind::kTakesNoValue, a.name, a.name_size);
        // Returning at once skips the checks behind the loop: --help needs no file, and arguments
        // after it are not looked at.
        if (!valued)
            return a.option == kHelpOption ? Parsed::kHelp : Parsed::kVersion;
        if (a.value == nullptr)
            return fail(error, Kind::kNeedsValue, a.name, a.name_size);
        if (!take(a.option, a.value, options)) {
            error->value = a.value;
            error->option = a.option;
            return fail(error, Kind::kInvalidValue, a.name, a.name_size);
        }
    }
    // Checked only after the loop, since --table may follow --letters and a later option may
    // replace either value.
    if (options->letters == Options::Letters::kRussian && options->table == Options::Table::kNone)
        return fail(error, Kind::kNeedsTable, "ru", 2);
    if (options->letters == Options::Letters::kBoth && options->table == Options::Table::kNone)
        return fail(error, Kind::kNeedsTable, "all", 3);
    if (options->file_count == 0)
        return fail(error, Kind::kNoFile, "", 0);
    return Parsed::kRun;
}

// at_ is not yet at a file here; the step from argument 1 finds the first one.
FileWalk::FileWalk(int argc, char **argv) : argc_(argc), argv_(argv) {
    ++*this;
}

FileWalk &FileWalk::operator++() {
    for (int i = next_; i < argc_;) {
        const Argument a = read_argument(argc_, argv_, i, files_only_);
        if (a.kind == Argument::Kind::kFile) {
            at_ = i;
            next_ = a.next;
            return *this;
        }
        // Once "--" is met this stays set across calls, so the arguments behind it are all files.
        files_only_ = files_only_ || a.kind == Argument::Kind::kEndOfOptions;
        i = a.next;
    }
    // Past the last file the walk stays at argc_, however often it is stepped; run_files steps
    // once more after taking the last name.
    at_ = next_ = argc_;
    return *this;
}

void write_usage_error(const UsageError &error, std::FILE *err) {
    using Kind = UsageError::Kind;
    // Written by size because the text may go on in argv: for "--help=x" only "help" belongs in
    // the message.
    const auto text = [&error, err] { std::fwrite(error.text, 1, error.text_size, err); };
    std::fputs("\nlexomat-all: ", err);
    switch (error.kind) {
    case Kind::kUnknownOption:
        std::fputs("unknown option '", err);
        text();
        std::fputs("'", err);
        break;
    case Kind::kTakesNoValue:
    case Kind::kNeedsValue:
        std::fputs("option '--", err);
        text();
        std::fputs(error.kind == Kind::kTakesNoValue ? "' takes no value" : "' needs a value", err);
        break;
    case Kind::kInvalidValue:
        std::fputs("invalid value '", err);
        std::fputs(error.value, err);
        std::fputs("' for '--", err);
        text();
        std::fputs("'; valid: ", err);
        // A wrong table ends as "valid: 866, 1251, -2 or utf-8", read from the same array that
        // choose searches.
        switch (error.option) {
        case kLettersOption:
            write_names(kLetters, err);
            break;
        case kTableOption:
            write_names(kTables, err);
            break;
        case kFoldOption:
            write_names(kFolds, err);
            break;
        case kSortOption:
            write_names(kSorts, err);
            break;
        default:
            std::fprintf(err, "1 to %d", kMaxJobs);
            break;
        }
        break;
    case Kind::kNeedsTable:
        std::fputs("'--letters=", err);
        text();
        std::fputs("' needs '--table'", err);
        break;
    case Kind::kNoFile:
    case Kind::kNone:
        std::fputs("no file named", err);
        break;
    }
    std::fputs("\n", err);
    std::fputs(kAllUsageLine, err);
    std::fputs("Try 'lexomat-all --help' for more information.\n", err);
}

// The value names and the limit of 256 are written out here, so a change to the choice tables or
// kMaxJobs must be made in this text too.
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
    "  --jobs=N        count on N threads, 1 to 256 (default: the processors that\n"
    "                  help)\n"
    "  --help          write this help and exit\n"
    "  --version       write the version and exit\n"
    "  --              end the options\n"
    "\n"
    "See lexomat-all(1).\n";

} // namespace lexomat
