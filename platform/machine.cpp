#include "platform/machine.h"

#include <algorithm>

#include "platform/terminal_guard.h"

namespace platform {

Machine::Machine(const MachineOptions& options, std::unique_ptr<Console> console)
    : options_(options), clock_(options.time), console_(std::move(console)) {
    installTerminalGuard();
    if (!console_) console_ = std::make_unique<TerminalConsole>();
    if (options_.window) displays_.push_back(makeWindowDisplay(options_.windowOptions));
    if (!options_.captureTimesMs.empty()) {
        auto capture = std::make_unique<FrameCapture>(options_.framesDirectory, options_.captureTimesMs);
        capture_ = capture.get();
        displays_.push_back(std::move(capture));
    }
    soundCard_ = makeSoundCard(options_.time);
    lastRefresh_ = clock_.refreshNumber();
}

Machine::~Machine() {
    clock_.setTickHandler(nullptr);
    displays_.clear();
}

void Machine::setVideoMode(VideoMode mode) {
    video_.setMode(mode);
    for (auto& d : displays_) d->modeChanged(mode);
}

bool Machine::capturesDone() const { return !capture_ || capture_->done(); }

void Machine::refreshIfDue() {
    const uint64_t n = clock_.refreshNumber();
    if (n == lastRefresh_) return;
    lastRefresh_ = n;
    for (auto& d : displays_) d->refresh(video_, clock_.now());
}

void Machine::idle() { idleUntil(refreshStart(clock_.refreshNumber() + 1)); }

void Machine::idleUntil(uint64_t wakeAtCycles) {
    throwIfInterrupted();
    // Window events at least at every refresh; in virtual time not at every event.
    if (clock_.mode() == TimeMode::Real || ++idlesSincePump_ >= 64) {
        idlesSincePump_ = 0;
        for (auto& d : displays_) d->pumpEvents();
    }
    if (!displays_.empty()) wakeAtCycles = std::min(wakeAtCycles, refreshStart(clock_.refreshNumber() + 1));
    clock_.waitForNextEvent(wakeAtCycles);
    if (clock_.mode() == TimeMode::Virtual && soundCard_) soundCard_->advanceTo(clock_.now());
    refreshIfDue();
}

}  // namespace platform
