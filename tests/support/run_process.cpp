/*
 * Runs a child program over pipes and gathers what it prints and how it ended. Both public runners
 * go through one function, which forks, sends the input, reads to end of file and only then waits
 * for the child. Reading before waiting keeps a child with much output from blocking on a full
 * pipe.
 */
#include "tests/support/run_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testing_support {

void writeScript(const std::string& path, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the mode changes.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

std::string kalmoraBinary() { return std::string(KALMORA_BINARY_DIR) + "/kalmora"; }

namespace {

// Runs the program; with `unreadStandardOutput` its standard output is a pipe whose reader is
// already gone, and only standard error is collected.
ProcessResult run(const std::vector<std::string>& argv, const std::string& input,
                  const std::vector<std::string>& extraEnvironment, int timeoutMs, bool unreadStandardOutput) {
    int in[2], out[2], unread[2] = {-1, -1};
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    // The read end is closed before the fork, so neither process holds it and the child's writes
    // find no reader.
    if (unreadStandardOutput) {
        if (::pipe(unread) != 0) return {};
        ::close(unread[0]);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(unreadStandardOutput ? unread[1] : out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        if (unreadStandardOutput) ::close(unread[1]);
        for (const std::string& e : extraEnvironment) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (unreadStandardOutput) ::close(unread[1]);
    // With empty input nothing is written, and closing the write end gives the child end of file
    // at once.
    if (!input.empty()) {
        [[maybe_unused]] ssize_t w = ::write(in[1], input.data(), input.size());
    }
    ::close(in[1]);
    ProcessResult r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // Without a limit poll waits indefinitely and the deadline is never consulted. With one,
        // 50 ms of silence leads to a check; after the kill the loop reads on to the end of the
        // pipe.
        if (::poll(&p, 1, timeoutMs > 0 ? 50 : -1) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file comes only when no process holds the write end, hence the parent closed its
        // own copy above.
        if (n <= 0) break;
        r.output.append(buf, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& extraEnvironment, int timeoutMs) {
    return run(argv, input, extraEnvironment, timeoutMs, false);
}

ProcessResult runProcessWithUnreadOutput(const std::vector<std::string>& argv) {
    return run(argv, "", {}, 120000, true);
}

}  // namespace testing_support
