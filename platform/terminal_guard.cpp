#include "platform/terminal_guard.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

termios savedTermios{};
std::atomic<bool> haveSavedTermios{false};
termios rawTermios{};               // the settings of the key read in progress
std::atomic<bool> rawActive{false};  // a RawInputScope holds the terminal raw
std::atomic<bool> interrupted{false};
std::atomic<int> interruptingSignal{0};
std::atomic<bool> guardInstalled{false};

// Async-signal-safe: tcsetattr is on the list of functions a handler may call.
void restoreFromSignal() {
    if (haveSavedTermios.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

// The leftovers of a hard stop, kept where a signal handler can use them without allocating.
constexpr size_t LeftoverPathCapacity = 4096;
char leftoverFiles[2][LeftoverPathCapacity] = {};
std::atomic<pid_t> leftoverChild{0};

// Async-signal-safe: kill and unlink are on the list.
void removeLeftovers() {
    const pid_t child = leftoverChild.exchange(0);
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    for (const char* file : leftoverFiles) {
        if (file[0] != '\0') ::unlink(file);
    }
}

void onInterrupt(int sig) {
    restoreFromSignal();
    int none = 0;
    interruptingSignal.compare_exchange_strong(none, sig);
    if (interrupted.exchange(true)) {
        // Second request: stop at once.
        removeLeftovers();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
}

void onCrash(int sig) {
    restoreFromSignal();
    removeLeftovers();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void reenterRaw() {
    if (rawActive.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &rawTermios);
}

struct sigaction stopAction {};

// Ctrl-Z: the terminal goes back to the shell as it was found, then the program stops. Where the
// stop is refused (nobody could continue the program), it goes on reading keys as before.
void onStop(int) {
    const int savedErrno = errno;
    restoreFromSignal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::raise(SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);  // the stop takes effect here
    ::sigaction(SIGTSTP, &stopAction, nullptr);
    reenterRaw();
    errno = savedErrno;
}

// Resumed (fg): the shell has put the terminal in line mode with echo; a key read goes on raw.
void onContinue(int) {
    const int savedErrno = errno;
    reenterRaw();
    errno = savedErrno;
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
    // Stopping and resuming should disturb no other thread's work: interrupted calls go on.
    stopAction = sa;
    stopAction.sa_flags = SA_RESTART;
    stopAction.sa_handler = onStop;
    ::sigaction(SIGTSTP, &stopAction, nullptr);
    struct sigaction resume = stopAction;
    resume.sa_handler = onContinue;
    ::sigaction(SIGCONT, &resume, nullptr);
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
    std::atexit(restoreAtExit);
}

void restoreTerminal() { restoreFromSignal(); }

bool interruptRequested() { return interrupted.load(); }

int interruptSignal() { return interruptingSignal.load(); }

void throwIfInterrupted() {
    if (interrupted.load()) throw QuitRequested();
}

void clearInterrupt() {
    interrupted = false;
    interruptingSignal = 0;
}

void setLeftovers(pid_t child, const std::string& fileA, const std::string& fileB) {
    leftoverChild = 0;  // the handler leaves the paths alone while they change
    if (child <= 0) return;
    const std::string* files[2] = {&fileA, &fileB};
    for (size_t i = 0; i < 2; ++i) {
        // A path too long to keep is not removed: a cut one could name another file.
        const size_t n = files[i]->size() < LeftoverPathCapacity ? files[i]->size() : 0;
        std::memcpy(leftoverFiles[i], files[i]->data(), n);
        leftoverFiles[i][n] = '\0';
    }
    leftoverChild = child;
}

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
    rawTermios = raw;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    rawActive = active_;
}

RawInputScope::~RawInputScope() {
    if (!active_) return;
    rawActive = false;  // first, so that a resume from now on leaves the terminal alone
    restoreFromSignal();
}

}  // namespace platform
