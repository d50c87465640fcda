// The child process on Windows: CreateProcessW with inherited handles as the standard streams,
// a command line quoted as the C runtime splits it again, the peak memory from
// GetProcessMemoryInfo. The child runs in a job object that kills every process in it when it is
// closed: on the child's timeout, and when the child has ended. Where a job cannot be had (an
// older system that nests no jobs), the timeout ends the child alone.
#include "child_process.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>

#include <algorithm>

namespace lexomat_test {
namespace {

std::wstring widen(const std::string &text) {
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::string narrow(const wchar_t *text, std::size_t length) {
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], size, nullptr,
                        nullptr);
    return utf8;
}

// One argument as the C runtime reads it back: in quotes when it is empty or holds a blank or a
// quote; a quote inside is escaped by a backslash, and the backslashes in front of a quote (an
// escaped one or the closing one) are doubled. Other backslashes stay as they are.
std::wstring quoted(const std::wstring &argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::string failure(const char *what) {
    return std::string(what) + ": error " + std::to_string(GetLastError());
}

HANDLE open_for_child(const std::string &path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(widen(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads up to `bytes` bytes from the pipe, until the tick count `deadline` at the latest.
std::string read_some(HANDLE pipe, std::size_t bytes, ULONGLONG deadline) {
    std::string text;
    char buffer[512];
    while (text.size() < bytes) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            break; // the writer is gone
        if (available == 0) {
            if (GetTickCount64() >= deadline)
                break;
            Sleep(1);
            continue;
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(
            std::min<std::size_t>({sizeof buffer, bytes - text.size(), available}));
        if (!ReadFile(pipe, buffer, want, &got, nullptr) || got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

// A job that kills the processes in it when its last handle is closed; null if none.
HANDLE killing_job() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The largest peak working set seen. An ended child may no longer report one (Wine), so it is
// asked for while the child runs as well.
long long peak_kib_of(HANDLE process, long long peak_so_far) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters))
        return peak_so_far;
    return std::max(peak_so_far, static_cast<long long>(counters.PeakWorkingSetSize / 1024));
}

} // namespace

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    wchar_t *block = GetEnvironmentStringsW();
    if (block == nullptr)
        return entries;
    for (const wchar_t *entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
        entries.push_back(narrow(entry, wcslen(entry)));
    FreeEnvironmentStringsW(block);
    return entries;
}

long pipe_block_size() {
    return 0; // stdio on Windows does not size its buffer by the pipe
}

Run run_child(const ChildCommand &child, std::string &start_failure) {
    Run result;
    if (child.stdout_mode == Stdout::DevFull || child.stdout_mode == Stdout::FullPipe) {
        start_failure = "no such standard output on Windows";
        return result;
    }
    std::wstring command_line;
    for (const std::string &word : child.command)
        command_line += (command_line.empty() ? L"" : L" ") + quoted(widen(word));
    std::wstring environment;
    for (const std::string &entry : child.environment)
        environment += widen(entry) + L'\0';
    environment += L'\0';

    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE pipe_read = INVALID_HANDLE_VALUE;
    if (child.stdout_mode == Stdout::Captured) {
        out = open_for_child(child.out_path, GENERIC_WRITE, CREATE_ALWAYS);
    } else if (child.stdout_mode == Stdout::Pipe) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (CreatePipe(&pipe_read, &out, &inherit, 4096)) {
            SetHandleInformation(pipe_read, HANDLE_FLAG_INHERIT, 0);
            DWORD size = 0;
            GetNamedPipeInfo(out, nullptr, &size, nullptr, nullptr);
            result.pipe_size = static_cast<long>(size);
        }
    }
    const HANDLE err = open_for_child(child.err_path, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE in = open_for_child("NUL", GENERIC_READ, OPEN_EXISTING);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if ((out == INVALID_HANDLE_VALUE && child.stdout_mode != Stdout::Closed) ||
        err == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
        start_failure = failure("cannot open the child's files");
    } else {
        // Wine now and then fails to start a process under load (error 1359, an internal
        // error); the child has not run, so another attempt hides nothing of it.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (attempt > 0) {
                if (GetLastError() != ERROR_INTERNAL_ERROR)
                    break; // any other failure is the test's to see
                Sleep(100);
            }
            // Suspended until it is in its job, so that anything it starts is in it too.
            started = CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, TRUE,
                                     CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, &environment[0],
                                     nullptr, &startup, &process) != 0;
        }
        if (!started)
            start_failure = failure("CreateProcessW");
    }
    HANDLE job = nullptr;
    if (start_failure.empty()) {
        job = killing_job();
        if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
            CloseHandle(job);
            job = nullptr;
        }
        ResumeThread(process.hThread);
    }
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(child.timeout_seconds) * 1000u;
    for (HANDLE handle : {out, err, in})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (pipe_read != INVALID_HANDLE_VALUE) {
        if (start_failure.empty())
            result.out = read_some(pipe_read, child.pipe_bytes, deadline);
        CloseHandle(pipe_read);
    }
    if (!start_failure.empty())
        return result;

    CloseHandle(process.hThread);
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        result.peak_kib = peak_kib_of(process.hProcess, result.peak_kib);
        if (GetTickCount64() >= deadline) {
            result.timed_out = true;
            if (job != nullptr)
                TerminateJobObject(job, 1);
            else
                TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    if (job != nullptr)
        CloseHandle(job); // kills what the child left running
    result.peak_kib = peak_kib_of(process.hProcess, result.peak_kib);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    CloseHandle(process.hProcess);
    return result;
}

} // namespace lexomat_test
