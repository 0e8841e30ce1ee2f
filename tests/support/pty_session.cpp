/*
 * Forks kalmora onto a pseudo-terminal and talks to it through the master descriptor. Output is
 * read only in pump, which appends to one growing buffer; waitFor and finish call it in 50 ms
 * steps. Once finish has collected the exit status it marks the child reaped, and the destructor
 * relies on that mark.
 */
#include "tests/support/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/run_process.h"

namespace testing_support {

PtySession::PtySession(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // putenv keeps the pointer instead of copying the text, so the strings must stay alive
        // until execv.
        for (const std::string& e : extraEnvironment) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<std::string> all = {kalmoraBinary(), "--headless"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

PtySession::~PtySession() {
    // A reaped child's process number may already belong to another process, so only an unreaped
    // one is killed.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtySession::pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) output_.append(buf, size_t(n));
        }
    }
}

// Searches everything printed since the start, so earlier text matches at once. With `ms` at 120
// it pumps up to three times, 150 ms in all.
bool PtySession::waitFor(const std::string& text, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (output_.find(text) != std::string::npos) return true;
        pump(50);
    }
    return output_.find(text) != std::string::npos;
}

void PtySession::type(const std::string& keys) {
    [[maybe_unused]] const ssize_t n = ::write(master_, keys.data(), keys.size());
}

void PtySession::signal(int sig) { ::kill(pid_, sig); }

Ending PtySession::finish(int ms) {
    Ending e;
    int status = 0;
    for (int waited = 0; waited < ms && !reaped_; waited += 50) {
        pump(50);
        reaped_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
    }
    e.ended = reaped_;
    if (reaped_) {
        e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // The master side is still open after the program ends, so the modes it left behind can be
    // read here.
    termios t{};
    e.terminalRestored = ::tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
    e.output = output_;
    return e;
}

}  // namespace testing_support
