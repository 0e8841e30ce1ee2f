// The web page's side of platform/terminal_guard.h: there is no terminal to give back and no
// signal; the viewer's Escape reaches the run through the display, the interrupt flag stays.
#include <atomic>

#include "platform/terminal_guard.h"

namespace platform {
namespace {

std::atomic<bool> interrupted{false};

}  // namespace

void installTerminalGuard() {}
void restoreTerminal() {}
bool interruptRequested() { return interrupted.load(); }
void throwIfInterrupted() {
    if (interrupted.load()) throw QuitRequested();
}
void clearInterrupt() { interrupted = false; }
void requestInterrupt() { interrupted = true; }

RawInputScope::RawInputScope() { active_ = false; }  // no terminal to make raw
RawInputScope::~RawInputScope() = default;

}  // namespace platform
