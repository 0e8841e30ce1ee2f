// platform/terminal_guard.h — the terminal is always given back: echo and line mode are restored on
// every way out (normal exit, Ctrl-C, SIGTERM, hang-up, and the crash signals), and while the
// program is stopped (Ctrl-Z); a key read that was waiting goes on raw when it is resumed. Ctrl-C
// and SIGTERM ask the run to end; the next yield point or key read raises QuitRequested.
#pragma once

#include <stdexcept>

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
void throwIfInterrupted();
// Lets a test or the launcher start afresh after handling an interrupt.
void clearInterrupt();
// Simulates the interrupt of a signal (window close uses it too).
void requestInterrupt();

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
