// The child process on POSIX: fork and exec into a process group of its own, standard streams by
// dup2, the exit status and the peak memory from wait4; on its timeout, or when it ends, the
// whole group is killed.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char **environ;

namespace lexomat_test {
namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds left until the deadline, at least 0.
int left_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

// Reads up to `bytes` bytes from fd, until the deadline at the latest.
std::string read_some(int fd, std::size_t bytes, Clock::time_point deadline) {
    std::string text;
    char buffer[512];
    while (text.size() < bytes) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, left_ms(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, bytes - text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Writes into the non-blocking fd until the pipe takes no more: large writes first, then
// single bytes for the last gap.
void fill(int fd) {
    const char block[4096] = {};
    for (std::size_t size : {sizeof block, std::size_t{1}}) {
        while (write(fd, block, size) > 0) {
        }
    }
}

std::string failure(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Waits for the child to end, without reaping it, until the deadline; true if it ended.
bool ended_by(pid_t pid, Clock::time_point deadline) {
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        siginfo_t info{};
        const int waited =
            waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited < 0 && errno != EINTR)
            return true; // nothing to wait for: wait4 tells
        if (waited == 0 && info.si_pid == pid)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, decltype(pause)(10000));
    }
}

} // namespace

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry)
        entries.push_back(*entry);
    return entries;
}

long pipe_block_size() {
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    struct stat info {};
    const long size = fstat(fds[1], &info) == 0 ? static_cast<long>(info.st_blksize) : 0;
    close(fds[0]);
    close(fds[1]);
    return size;
}

Run run_child(const ChildCommand &child, std::string &start_failure) {
    Run result;
    std::vector<std::string> command = child.command;
    std::vector<char *> argv;
    for (std::string &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = child.environment;
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out_fd = -1;
    int pipe_fds[2] = {-1, -1};
    switch (child.stdout_mode) {
    case Stdout::Captured:
        out_fd = open(child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        break;
    case Stdout::DevFull:
        out_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        break;
    case Stdout::Closed:
        break;
    case Stdout::Pipe:
    case Stdout::FullPipe:
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            start_failure = failure("pipe");
            return result;
        }
#ifdef F_SETPIPE_SZ
        fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096); // the smallest a pipe can be
        result.pipe_size = fcntl(pipe_fds[1], F_GETPIPE_SZ);
#endif
        if (child.stdout_mode == Stdout::FullPipe) {
            fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
            fill(pipe_fds[1]);
        }
        out_fd = pipe_fds[1];
        break;
    }
    const int err_fd = open(child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if ((out_fd < 0 && child.stdout_mode != Stdout::Closed) || err_fd < 0 || in_fd < 0) {
        start_failure = failure("cannot open the child's files");
        for (int fd : {out_fd, err_fd, in_fd, pipe_fds[0]})
            if (fd >= 0)
                close(fd);
        return result;
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(child.timeout_seconds);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls from here on.
        setpgid(0, 0);
        dup2(in_fd, STDIN_FILENO);
        if (out_fd >= 0)
            dup2(out_fd, STDOUT_FILENO);
        else
            close(STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        environ = envp.data();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        start_failure = failure("fork");
    else
        setpgid(pid, pid); // as the child does, so that the group exists whichever runs first
    for (int fd : {out_fd, err_fd, in_fd})
        if (fd >= 0)
            close(fd);
    // A small pipe is read, then closed while the child may still write; a full one is left
    // full until the child has ended.
    if (child.stdout_mode == Stdout::Pipe) {
        if (pid > 0)
            result.out = read_some(pipe_fds[0], child.pipe_bytes, deadline);
        close(pipe_fds[0]);
        pipe_fds[0] = -1;
    }
    if (pid > 0) {
        // The group goes while its leader is still unreaped, so that its number names no other.
        result.timed_out = !ended_by(pid, deadline);
        kill(-pid, SIGKILL);
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.peak_kib = usage.ru_maxrss; // KiB on Linux
    }
    if (pipe_fds[0] >= 0)
        close(pipe_fds[0]);
    return result;
}

} // namespace lexomat_test
