// A run in the test process (run_in_process.h).
#include "run_in_process.h"

#include "run_lexomat.h"

#include "wrapped_alloc.h"
#include <cstdlib>

extern "C" {
#include "failalloc.h"
}

#ifdef _WIN32
#include <io.h>
#define lexomat_dup _dup
#define lexomat_dup2 _dup2
#define lexomat_close _close
#define lexomat_fileno _fileno
#else
#include <unistd.h>
#define lexomat_dup dup
#define lexomat_dup2 dup2
#define lexomat_close close
#define lexomat_fileno fileno
#endif

namespace lexomat_test {
namespace {

// One of the process's own standard streams sent to a file while it lives.
class Redirected {
  public:
    Redirected(std::FILE *stream, const std::string &path) : stream_(stream), path_(path) {
        // Text buffered before the switch goes to the old destination here; without the flush it
        // would land in the file and count as the run's output.
        std::fflush(stream_);
        // dup2 below closes what the stream's descriptor referred to, so a duplicate keeps the old
        // destination open for restore().
        saved_ = lexomat_dup(lexomat_fileno(stream_));
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            // The stream keeps its descriptor number and only what that number refers to changes,
            // so the file's own descriptor can be closed at once.
            lexomat_dup2(lexomat_fileno(file), lexomat_fileno(stream_));
            std::fclose(file);
        }
    }
    ~Redirected() { restore(); }
    Redirected(const Redirected &) = delete;
    Redirected &operator=(const Redirected &) = delete;

    // What reached the stream; it writes where it did before from now on.
    std::string restore() {
        // The first call sets saved_ to -1, so the destructor's later call leaves the stream alone
        // and only reads the file again.
        if (saved_ >= 0) {
            // Buffered text must reach the file before the descriptor goes back to its old
            // destination.
            std::fflush(stream_);
            lexomat_dup2(saved_, lexomat_fileno(stream_));
            lexomat_close(saved_);
            saved_ = -1;
        }
        return read_file(path_);
    }

  private:
    std::FILE *stream_;
    std::string path_;
    int saved_ = -1;
};

} // namespace

void set_environment(const std::string &name, const std::string &value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str()); // an empty value removes the variable
#else
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
#endif
}

InProcessRun run_in_process(const Program &program, const std::vector<std::string> &args,
                            unsigned long fail_nth, bool lost_output, const std::string &dir) {
    const std::string out_path = dir + "/in-process-out", err_path = dir + "/in-process-err";
    InProcessRun result;
    // A stream opened for reading only fails every write, as a full device does.
    if (lost_output)
        std::fclose(std::fopen(out_path.c_str(), "wb"));
    // Mode "rb" needs an existing file, which the lost_output branch has just made.
    std::FILE *out = std::fopen(out_path.c_str(), lost_output ? "rb" : "wb");
    std::FILE *err = std::fopen(err_path.c_str(), "wb");
    if (out == nullptr || err == nullptr)
        return result;

    // argv will point into these strings, so words must be complete before the loop below and must
    // outlive the run.
    std::vector<std::string> words = {program.name};
    words.insert(words.end(), program.arguments.begin(), program.arguments.end());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    // The closing null is not counted in argc, which is taken from words.
    argv.push_back(nullptr);

    Redirected own_out(stdout, dir + "/in-process-own-out");
    Redirected own_err(stderr, dir + "/in-process-own-err");
    // Counted once both redirections and both streams are open, so that their descriptors are in
    // this count and in the later one and cancel out.
    const int descriptors_before = failalloc_open_descriptors();
    set_environment("LEXOMAT_BLOCK_SIZE", program.block_size);
    set_environment("LEXOMAT_SHARING", program.sharing);
    // Started last and stopped right after the run, so that the numbering of fail_nth does not
    // include calls made by the setup above.
    wrapped_alloc::start(false, fail_nth);
    result.exit_code = program.run(static_cast<int>(words.size()), argv.data(), out, err);
    wrapped_alloc::stop();
    set_environment("LEXOMAT_BLOCK_SIZE", "");
    set_environment("LEXOMAT_SHARING", "");
    result.live_blocks = wrapped_alloc::live_blocks();
    // This must come before the restore() calls: they close the two saved descriptors, which would
    // make the difference too small by two.
    result.descriptors_left = failalloc_open_descriptors() - descriptors_before;
    result.own_err = own_err.restore();
    result.own_out = own_out.restore();

    // Closing writes out what is still buffered, so the two files are read only after it.
    std::fclose(out);
    std::fclose(err);
    result.out = lost_output ? "" : read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace lexomat_test
