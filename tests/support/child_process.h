// Starting a program as a child process with its standard streams redirected, and waiting for
// it: the part of the whole-program test runner that differs by platform
// (child_process_posix.cpp, child_process_windows.cpp).
#ifndef LEXOMAT_TESTS_CHILD_PROCESS_H
#define LEXOMAT_TESTS_CHILD_PROCESS_H

#include <cstddef>
#include <string>
#include <vector>

namespace lexomat_test {

// Where the child's standard output goes.
enum class Stdout {
    Captured, // a file, read back after the run
    DevFull,  // /dev/full (POSIX)
    Closed,   // no standard output at all
    Pipe,     // a small pipe, from which ChildCommand::pipe_bytes are read before it is closed
    FullPipe, // a non-blocking pipe already full when the child starts (POSIX)
};

struct ChildCommand {
    std::vector<std::string> command;     // the program and its arguments, in UTF-8
    std::vector<std::string> environment; // the child's whole environment, NAME=value, UTF-8
    Stdout stdout_mode = Stdout::Captured;
    std::size_t pipe_bytes = 0;
    std::string out_path; // the file for Stdout::Captured
    std::string err_path; // the file for standard error
    // The child runs in a process group (POSIX) or job (Windows) of its own; when it has not
    // ended after this many seconds, the whole group is killed and the run is timed_out.
    int timeout_seconds = 60;
};

// The outcome of a run. out holds what the test read from a Stdout::Pipe; the runner fills in
// the rest of out and err from their files.
struct Run {
    std::string out;
    std::string err;
    int exit_code = -1;     // -1 when the child did not exit normally
    int signal = 0;         // the signal that ended the child, else 0
    bool timed_out = false; // the child ran past its timeout and was killed with its group
    long pipe_size = 0;     // Stdout::Pipe: the capacity of the pipe
    long long peak_kib = 0; // the child's peak resident memory in KiB; 0: not known
};

// Runs the child to its end, or to its timeout; standard input is the null device. Whatever is
// left of its process group or job when it ends is killed too. When the child cannot be started,
// start_failure tells why.
Run run_child(const ChildCommand &child, std::string &start_failure);

// This process's environment, NAME=value, in UTF-8.
std::vector<std::string> current_environment();

// The block size that a standard output pipe reports (POSIX), from which stdio sizes its buffer.
long pipe_block_size();

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_CHILD_PROCESS_H
