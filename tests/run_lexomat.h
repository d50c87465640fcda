// Runs the built lexomat as a child process for the whole-program tests, and the bytes those
// tests expect of it.
//
// Set LEXOMAT_WRAPPER to run every lexomat under another program, its words separated by
// spaces and put before the lexomat command line, for instance:
//
//   LEXOMAT_WRAPPER="valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all
//                    -q --soname-synonyms=somalloc=nouserintercepts" ./cli_tests
//
// The last option keeps valgrind from replacing the calloc of the failalloc library, which the
// allocation-failure tests load with LD_PRELOAD. A report from the wrapper shows as unexpected
// bytes on standard error or as a wrong exit code.
//
// Needs LEXOMAT_BIN and FAILALLOC_LIB defined to the paths of lexomat and the failalloc library,
// and LEXOMAT_EMULATOR to the words that run a target program here (empty: none).
#ifndef LEXOMAT_TESTS_RUN_LEXOMAT_H
#define LEXOMAT_TESTS_RUN_LEXOMAT_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace lexomat_test {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Running lexomat

// Where the child's standard output goes. Pipe: a pipe of one page, from which the test reads
// Options::pipe_bytes bytes and then closes it.
enum class Stdout { Captured, DevFull, Closed, Pipe };

struct Options {
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing) the parent's
    Stdout stdout_mode = Stdout::Captured;
    std::size_t pipe_bytes = 0; // Stdout::Pipe: bytes read before the pipe is closed
    int timeout_seconds = 0;    // > 0: a child still running then is killed and the run fails
};

struct Run {
    std::string out; // with Stdout::Pipe: the bytes read from the pipe
    std::string err;
    int exit_code = -1;     // -1 when the child did not exit normally
    int signal = 0;         // the signal that ended the child, else 0
    bool timed_out = false; // killed after Options::timeout_seconds
    long pipe_size = 0;     // Stdout::Pipe: the capacity of the pipe
};

// A scratch directory for generated inputs and captured outputs, removed at exit.
class Scratch {
  public:
    static Scratch &get() {
        static Scratch scratch;
        return scratch;
    }
    const fs::path &dir() const { return dir_; }

    // A new file holding the given bytes.
    std::string file(const std::string &bytes) {
        const fs::path path = dir_ / ("input" + std::to_string(++files_) + ".txt");
        std::ofstream stream(path, std::ios::binary);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stream.close();
        if (!stream)
            ADD_FAILURE() << "cannot write " << path;
        return path.string();
    }

    // A path that no file has been made at.
    std::string fresh_path() { return (dir_ / ("none" + std::to_string(++files_))).string(); }

    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

  private:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "lexomat-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    int files_ = 0;
};

inline std::string read_file(const std::string &path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The words put before lexomat's command line: the emulator's (LEXOMAT_EMULATOR, set by the
// build for a cross-built Linux program), then LEXOMAT_WRAPPER's.
inline std::vector<std::string> wrapper_words() {
    std::vector<std::string> words;
    const char *const sources[] = {LEXOMAT_EMULATOR, std::getenv("LEXOMAT_WRAPPER")};
    for (const char *text : sources) {
        std::istringstream stream(text != nullptr ? text : "");
        for (std::string word; stream >> word;)
            words.push_back(word);
    }
    return words;
}

// Milliseconds on a clock that only goes forward.
inline long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads up to `bytes` bytes from fd, giving up at the deadline (ms on now_ms's clock, 0: none).
inline std::string read_some(int fd, std::size_t bytes, long long deadline) {
    std::string text;
    char buffer[512];
    while (text.size() < bytes) {
        pollfd ready{fd, POLLIN, 0};
        const int wait_ms =
            deadline == 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
        const int polled = poll(&ready, 1, wait_ms);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break; // the deadline has passed
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, bytes - text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Waits for the child; with a deadline, polls and kills it once the deadline has passed.
inline int wait_child(pid_t pid, long long deadline, bool &timed_out) {
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, deadline == 0 ? 0 : WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return status;
        if (done == 0) {
            if (now_ms() >= deadline) {
                timed_out = true;
                kill(pid, SIGKILL);
                deadline = 0; // now wait for it to go
                continue;
            }
            usleep(5000);
        }
    }
}

// Runs lexomat with the given arguments; standard input is /dev/null.
inline Run run_lexomat(const std::vector<std::string> &args, const Options &options = {}) {
    std::vector<std::string> command = wrapper_words();
    command.push_back(LEXOMAT_BIN);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_strings;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string entry_text = *entry;
        bool replaced = false;
        for (const auto &[name, value] : options.env)
            replaced = replaced || entry_text.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env_strings.push_back(entry_text);
    }
    for (const auto &[name, value] : options.env)
        env_strings.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : env_strings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Scratch &scratch = Scratch::get();
    const std::string out_path = (scratch.dir() / "stdout").string();
    const std::string err_path = (scratch.dir() / "stderr").string();
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int full_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    int pipe_fds[2] = {-1, -1};
    Run run;
    if (options.stdout_mode == Stdout::Pipe && out_fd >= 0) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return run;
        }
        fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096); // the smallest a pipe can be
        run.pipe_size = fcntl(pipe_fds[1], F_GETPIPE_SZ);
        close(out_fd);
        out_fd = pipe_fds[1];
    }
    if (out_fd < 0 || err_fd < 0 || in_fd < 0 || full_fd < 0) {
        ADD_FAILURE() << "cannot open the child's files: " << std::strerror(errno);
        return run;
    }

    const long long deadline =
        options.timeout_seconds > 0 ? now_ms() + 1000LL * options.timeout_seconds : 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls from here on.
        dup2(in_fd, STDIN_FILENO);
        dup2(options.stdout_mode == Stdout::DevFull ? full_fd : out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (options.stdout_mode == Stdout::Closed)
            close(STDOUT_FILENO);
        environ = envp.data();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out_fd);
    close(err_fd);
    close(in_fd);
    close(full_fd);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        if (pipe_fds[0] >= 0)
            close(pipe_fds[0]);
        return run;
    }
    if (pipe_fds[0] >= 0) {
        run.out = read_some(pipe_fds[0], options.pipe_bytes, deadline);
        close(pipe_fds[0]);
    }
    const int status = wait_child(pid, deadline, run.timed_out);
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    if (pipe_fds[0] < 0)
        run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

inline void expect_run(const Run &run, const std::string &out, const std::string &err,
                       int exit_code) {
    EXPECT_EQ(run.signal, 0) << "lexomat was killed by a signal";
    EXPECT_EQ(run.out, out) << "standard output";
    EXPECT_EQ(run.err, err) << "standard error";
    EXPECT_EQ(run.exit_code, exit_code) << "exit code";
}

// ---------------------------------------------------------------------------------------------
// Allocation failures, made with the failalloc library

// Options that preload failalloc, failing calloc call nth (0: none) and writing the number of
// calls to the file `report` (empty: nowhere).
//
// In a build with AddressSanitizer lexomat loads the sanitizer's runtime, which wants to come
// first in the lookup order. failalloc must come first instead, so that lexomat's calls reach it
// and its own lookup of the next calloc reaches the sanitizer's; the runtime's check of the
// order is turned off for these runs. Without the sanitizer the option is ignored.
inline Options failing_calloc(unsigned long nth, const std::string &report = "") {
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string asan_options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    asan_options += "verify_asan_link_order=0";
    Options options;
    options.env = {{"LD_PRELOAD", FAILALLOC_LIB},
                   {"FAILALLOC_NTH", std::to_string(nth)},
                   {"FAILALLOC_REPORT", report},
                   {"ASAN_OPTIONS", asan_options}};
    return options;
}

// The number of calloc calls of a run over the file, each checked to succeed.
inline unsigned long count_callocs(const std::string &file, const std::string &listing_text,
                                   const std::string &err) {
    const std::string report = (Scratch::get().dir() / "calloc-count").string();
    std::remove(report.c_str());
    expect_run(run_lexomat({file}, failing_calloc(0, report)), listing_text, err, 0);
    const std::string count = read_file(report);
    EXPECT_FALSE(count.empty()) << "failalloc wrote no count";
    return std::strtoul(count.c_str(), nullptr, 10);
}

// ---------------------------------------------------------------------------------------------
// Expected bytes

const std::string kUsage = "\nUsage: lexomat[.exe] filename.ext\n";
const std::string kOpenFailed = "\nError 002: Bad Data or File not Found.";
const std::string kNoTable = "\nError 003: permanent Error\nPlease contact with author\n";
const std::string kReadFailed = "\nError 002: Can't read the String";
const std::string kNoMemory = "\nError 002: No Memory.";
const std::string kWordRefused = "\nError 004: permanent Error\nPlease contact with author\n";
const std::string kDone = "\nProgram terminated succesfully!\n";
const std::string kWriteFailed = "\nError 002: Can't write the Listing";

const std::string kHeader = "\"NUMBER\";\"WORD\";\"FREQ\";\"STATUS\"\n";

struct Row {
    std::string word;
    int freq;
    int status;
};

// The listing of words numbered 1, 2, ... in the given order, and the two closing line breaks.
inline std::string listing(const std::vector<Row> &rows) {
    std::string text = kHeader;
    int number = 0;
    for (const Row &row : rows) {
        text += std::to_string(++number) + ";\"" + row.word + "\";" + std::to_string(row.freq) +
                ";" + std::to_string(row.status) + "\n";
    }
    return text + "\n\n";
}

const std::string kEmptyListing = listing({});

// String literals that may hold zero bytes.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

inline std::string repeat(const std::string &text, int times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The n-th of up to 17576 distinct words of three small letters: "aaa", "aab", ...
inline std::string word_number(int n) {
    const char word[] = {static_cast<char>('a' + n / 676), static_cast<char>('a' + n / 26 % 26),
                         static_cast<char>('a' + n % 26), '\0'};
    return word;
}

// n distinct words, each followed by suffix and a line break, and the rows they list as.
inline std::pair<std::string, std::vector<Row>> distinct_words(int n,
                                                               const std::string &suffix = "") {
    std::string text;
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        text += word_number(i) + suffix + "\n";
        rows.push_back({word_number(i) + suffix, 1, 0});
    }
    return {text, rows};
}

const std::string kLetters29 = "abcdefghijklmnopqrstuvwxyzABC";

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_RUN_LEXOMAT_H
