// platform/terminal_guard.h — the terminal is always given back: echo and line mode are restored on
// every way out (normal exit, Ctrl-C, SIGTERM, hang-up, and the crash signals), and while the
// program is stopped (Ctrl-Z); a key read that was waiting goes on raw when it is resumed. Ctrl-C
// and SIGTERM ask the run to end; the next yield point or key read raises QuitRequested. A second
// request ends the program at once, by the signal, after removing what was registered as leftovers.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

namespace platform {

// The viewer asked to stop (Escape, closing the window, Ctrl-C, SIGTERM).
struct QuitRequested : std::runtime_error {
    QuitRequested() : std::runtime_error("quit requested") {}
};

// Installs the signal handlers once per process and remembers the terminal's settings.
void installTerminalGuard();
// Puts the terminal back as it was found (safe to call any number of times).
void restoreTerminal();
// True once Ctrl-C or SIGTERM arrived.
bool interruptRequested();
// The signal that asked the run to end (SIGINT, SIGTERM, SIGHUP), or 0 when none did (nothing asked,
// or the window was closed).
int interruptSignal();
void throwIfInterrupted();
// Lets a test or the launcher start afresh after handling an interrupt.
void clearInterrupt();
// Simulates the interrupt of a signal (window close uses it too).
void requestInterrupt();

// What a hard stop (a second interrupt, a crash signal) must not leave behind: a child process,
// killed, and two files, removed, by the signal handler itself. A child of 0 forgets them.
void setLeftovers(pid_t child, const std::string& fileA, const std::string& fileB);

// While alive, standard input (when it is a terminal) delivers bytes at once and without echo.
class RawInputScope {
public:
    RawInputScope();
    ~RawInputScope();
    RawInputScope(const RawInputScope&) = delete;
    RawInputScope& operator=(const RawInputScope&) = delete;

private:
    bool active_ = false;
};

}  // namespace platform
