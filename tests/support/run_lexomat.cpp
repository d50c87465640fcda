// The platform-independent part of the whole-program test runner (run_lexomat.h).
#include "run_lexomat.h"

#include "program_binaries.h"
#include "same_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#ifndef LEXOMAT_EMULATOR
#define LEXOMAT_EMULATOR ""
#endif
#ifndef LEXOMAT_CHILD_TIMEOUT
#define LEXOMAT_CHILD_TIMEOUT 240
#endif

namespace lexomat_test {
namespace {

// Splits at white space only and knows no quoting, so a path with a space in it becomes two words.
// A null text, which getenv returns for an unset variable, gives no words.
std::vector<std::string> words_of(const char *text) {
    std::vector<std::string> words;
    std::istringstream stream(text != nullptr ? text : "");
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The parent's environment with the given variables added or replaced.
std::vector<std::string>
child_environment(const std::vector<std::pair<std::string, std::string>> &changes) {
    std::vector<std::string> entries;
    for (const std::string &entry : current_environment()) {
        bool replaced = false;
        // The comparison includes the equals sign, so that a name which only begins another one
        // does not match: a change of PATH drops "PATH=/bin" but keeps "PATHEXT=.EXE".
        for (const auto &[name, value] : changes)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            entries.push_back(entry);
    }
    for (const auto &[name, value] : changes)
        entries.push_back(name + "=" + value);
    return entries;
}

// A text stream's bytes as the tests compare them (see run_lexomat.h).
std::string as_compared(const std::string &bytes) {
    if (!kWindows)
        return bytes;
    // On Windows each CRLF becomes LF, and an LF without its CR is marked so that the comparison
    // fails visibly: "a\r\nb\n" becomes "a\nb<LF without CR>\n". A CR that no LF follows is kept.
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            text += "<LF without CR>";
        text += bytes[i];
    }
    return text;
}

// The built binary of a program under test, or its test build whose calloc is wrapped.
std::string binary_of(const Program &program, bool calloc_wrapped) {
    for (const ProgramBinary &built : kProgramBinaries)
        if (std::string(built.name) == program.name)
            return calloc_wrapped ? built.calloc_wrapped : built.path;
    // The failure is recorded without ending the test, so the function still has to return
    // something that can be put in a command.
    ADD_FAILURE() << "no binary of " << program.name << " in program_binaries.h";
    return program.name;
}

} // namespace

Scratch &Scratch::get() {
    // Made at the first call and destroyed when the process exits normally, so all tests share one
    // folder and its counter.
    static Scratch scratch;
    return scratch;
}

Scratch::Scratch() {
    std::random_device entropy;
    // create_directory returns false for a folder that already exists, so a name taken by another
    // process leads to a new attempt with another number.
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("lexomat-cli-" + std::to_string(entropy()));
        std::error_code error;
        if (fs::create_directory(candidate, error))
            dir_ = candidate;
    }
    // With an empty dir_ the scratch paths would be relative and the files would land in the
    // current directory, so the process ends here.
    if (dir_.empty()) {
        std::fprintf(stderr, "cannot make a scratch directory\n");
        std::abort();
    }
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The overload with an error code does not throw, which matters in a destructor; a folder that
    // cannot be removed is left behind.
    fs::remove_all(dir_, ignored);
}

// Without a name the file gets the next number, as in "input1.txt"; with one, it replaces an
// earlier file of the same name. Names and returned paths are UTF-8.
std::string Scratch::file(const std::string &bytes, const std::string &name) {
    const fs::path path =
        dir_ /
        (name.empty() ? fs::path("input" + std::to_string(++files_) + ".txt") : fs::u8path(name));
    std::ofstream stream(path, std::ios::binary);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still seen by the check
    // below.
    stream.close();
    if (!stream)
        ADD_FAILURE() << "cannot write " << path.u8string();
    return path.u8string();
}

// Makes no file, only a path. The counter is shared with file() and grows at each call, so a
// number is not given out twice.
std::string Scratch::fresh_path() {
    return (dir_ / ("none" + std::to_string(++files_))).u8string();
}

// A file that cannot be opened reads as an empty string with no error, so callers that need the
// file to exist must check for that, as count_callocs does.
std::string read_file(const std::string &path) {
    std::ifstream stream(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

Run run_lexomat(const std::vector<std::string> &args, const Options &options) {
    ChildCommand child;
    // The order of the command matters: the emulator, the wrapper from the environment, the
    // program, its row's arguments and last the test's own. Each earlier part receives the rest as
    // its arguments.
    child.command = words_of(LEXOMAT_EMULATOR);
    for (const std::string &word : words_of(std::getenv("LEXOMAT_WRAPPER")))
        child.command.push_back(word);
    const std::string program =
        options.binary.empty() ? binary_of(*options.which, false) : options.binary;
    child.command.push_back(program);
    child.command.insert(child.command.end(), options.which->arguments.begin(),
                         options.which->arguments.end());
    child.command.insert(child.command.end(), args.begin(), args.end());
    std::vector<std::pair<std::string, std::string>> env = options.env;
    if (!options.which->block_size.empty())
        env.push_back({"LEXOMAT_BLOCK_SIZE", options.which->block_size});
    if (!options.which->sharing.empty())
        env.push_back({"LEXOMAT_SHARING", options.which->sharing});
    child.environment = child_environment(env);
    child.stdout_mode = options.stdout_mode;
    child.pipe_bytes = options.pipe_bytes;
    child.timeout_seconds = LEXOMAT_CHILD_TIMEOUT;
    // Both files have the same names in each run, so their content is copied into the result
    // before this function returns.
    const Scratch &scratch = Scratch::get();
    child.out_path = scratch.dir() + "/stdout";
    child.err_path = scratch.dir() + "/stderr";

    std::string start_failure;
    Run run = run_child(child, start_failure);
    // Returns before the output files are read, since they could still hold what an earlier run
    // wrote.
    if (!start_failure.empty()) {
        ADD_FAILURE() << start_failure;
        return run;
    }
    if (run.timed_out)
        ADD_FAILURE() << program << ": still running after " << child.timeout_seconds
                      << " s, killed with its process group";
    // In the other modes run.out stays as run_child returned it.
    if (child.stdout_mode == Stdout::Captured)
        run.out = read_file(child.out_path);
    run.out = as_compared(run.out);
    run.err = as_compared(read_file(child.err_path));
    return run;
}

// The EXPECT checks do not end the test, so a run killed by a signal still has its exit code
// reported too.
void expect_run(const Run &run, const std::string &out, const std::string &err, int exit_code) {
    EXPECT_EQ(run.signal, 0) << "lexomat was killed by a signal";
    LEXOMAT_EXPECT_SAME_TEXT(run.out, out) << "standard output";
    LEXOMAT_EXPECT_SAME_TEXT(run.err, err) << "standard error";
    EXPECT_EQ(run.exit_code, exit_code) << "exit code";
}

// The options keep a pointer to which, so the program's row must outlive them. The failing calloc
// comes either from a preloaded library or from a test build of the program, as the build decides.
Options failing_calloc(unsigned long nth, const std::string &report, const Program &which) {
    Options options;
    options.which = &which;
    options.env = {{"FAILALLOC_NTH", std::to_string(nth)}, {"FAILALLOC_REPORT", report}};
#ifdef FAILALLOC_LIB
    // In a build with AddressSanitizer lexomat loads the sanitizer's runtime, which wants to
    // come first in the lookup order. failalloc must come first instead, so that lexomat's calls
    // reach it and its own lookup of the next calloc reaches the sanitizer's; the runtime's
    // check of the order is turned off for these runs. Without the sanitizer the option is
    // ignored.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and the new one is joined with a colon: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    std::string asan_options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    asan_options += "verify_asan_link_order=0";
    options.env.push_back({"LD_PRELOAD", FAILALLOC_LIB});
    options.env.push_back({"ASAN_OPTIONS", asan_options});
#else
    // This replaces only the binary; run_lexomat still takes the arguments and settings from the
    // row.
    options.binary = binary_of(which, true);
#endif
    return options;
}

unsigned long count_callocs(const std::string &file, const std::string &listing_text,
                            const std::string &err, const Program &which) {
    const std::string report = Scratch::get().dir() + "/calloc-count";
    std::error_code ignored;
    // Removed first, so that a report left by an earlier run cannot pass for this one's.
    fs::remove(fs::u8path(report), ignored);
    expect_run(run_lexomat({file}, failing_calloc(0, report, which)), listing_text, err, 0);
    const std::string count = read_file(report);
    EXPECT_FALSE(count.empty()) << "failalloc wrote no count";
    // The number ends at the first character that is not a digit, so the report's second line is
    // not read. An empty report gives 0, after the failure recorded above.
    return std::strtoul(count.c_str(), nullptr, 10);
}

DescriptorRun run_counting_descriptors(const std::vector<std::string> &args, unsigned long nth,
                                       Stdout stdout_mode, const Program &which) {
    const std::string report = Scratch::get().dir() + "/descriptors";
    std::error_code ignored;
    fs::remove(fs::u8path(report), ignored);
    Options options = failing_calloc(nth, report, which);
    options.stdout_mode = stdout_mode;
    DescriptorRun result;
    result.run = run_lexomat(args, options);
    // The report's second line: the descriptors above 2 open at exit.
    const std::string text = read_file(report);
    const std::size_t line_break = text.find('\n');
    // For a report of "12\n3\n" the break is at index 2 and the text after it gives 3. Without a
    // second line left_open keeps its initial value.
    if (line_break != std::string::npos && line_break + 1 < text.size())
        result.left_open = std::atoi(text.c_str() + line_break + 1);
    return result;
}

int inherited_descriptors() {
    // The static's initializer runs the child once, at the first call; later calls return the
    // stored number, and a failed check is reported only in the test that called first.
    static const int inherited = [] {
        const DescriptorRun usage = run_counting_descriptors({}, 0);
        expect_run(usage.run, "", message::usage, exit_code::usage);
        EXPECT_GE(usage.left_open, 0) << "failalloc wrote no count of descriptors";
        return usage.left_open;
    }();
    return inherited;
}

} // namespace lexomat_test
