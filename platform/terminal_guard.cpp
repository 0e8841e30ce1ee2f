#include "platform/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

termios savedTermios{};
std::atomic<bool> haveSavedTermios{false};
std::atomic<bool> interrupted{false};
std::atomic<bool> guardInstalled{false};

// Async-signal-safe: tcsetattr is on the list of functions a handler may call.
void restoreFromSignal() {
    if (haveSavedTermios.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

void onInterrupt(int sig) {
    restoreFromSignal();
    if (interrupted.exchange(true)) {
        // Second request: stop at once.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
}

void onCrash(int sig) {
    restoreFromSignal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void restoreAtExit() { restoreTerminal(); }

}  // namespace

void installTerminalGuard() {
    if (guardInstalled.exchange(true)) return;
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedTermios) == 0) haveSavedTermios = true;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and notices the request
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
    std::atexit(restoreAtExit);
}

void restoreTerminal() { restoreFromSignal(); }

bool interruptRequested() { return interrupted.load(); }

void throwIfInterrupted() {
    if (interrupted.load()) throw QuitRequested();
}

void clearInterrupt() { interrupted = false; }

void requestInterrupt() { interrupted = true; }

RawInputScope::RawInputScope() {
    if (!::isatty(STDIN_FILENO)) return;
    termios current{};
    if (::tcgetattr(STDIN_FILENO, &current) != 0) return;
    if (!haveSavedTermios.load()) {
        savedTermios = current;
        haveSavedTermios = true;
    }
    termios raw = current;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // ISIG stays: Ctrl-C still interrupts
    raw.c_iflag &= ~tcflag_t(ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

RawInputScope::~RawInputScope() {
    if (active_) restoreFromSignal();
}

}  // namespace platform
