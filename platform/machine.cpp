#include "platform/machine.h"

#include "platform/terminal_guard.h"

namespace platform {

Machine::Machine(const MachineOptions& options, std::unique_ptr<Console> console)
    : options_(options), clock_(options.time), console_(std::move(console)) {
    installTerminalGuard();
    if (!console_) console_ = std::make_unique<TerminalConsole>();
    if (options_.window) displays_.push_back(makeWindowDisplay(options_.windowOptions));
    if (!options_.captureTimesMs.empty()) {
        auto capture = std::make_unique<FrameCapture>(options_.framesDirectory, options_.captureTimesMs, options_.hashFile);
        capture_ = capture.get();
        displays_.push_back(std::move(capture));
    }
    soundCard_ = makeSoundCard(options_.time);
    if (!options_.record.file.empty()) {
        auto recorder = std::make_unique<VideoRecorder>(options_.record, soundCard_.get());
        recorder_ = recorder.get();
        displays_.push_back(std::move(recorder));
    }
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

std::string Machine::finishRecording() {
    if (!recorder_) return "";
    refreshIfDue();
    return recorder_->finish(clock_.now());
}

bool Machine::capturesDone() const { return !capture_ || capture_->done(); }

StudyStatus Machine::studyStatus() {
    StudyStatus s;
    if (const SceneRecord* r = sceneLog_.current()) s.scene = std::to_string(r->part) + "." + std::to_string(r->number) + " " + r->name;
    s.showTimeMs = showTimeMs();
    if (tickCounter_) {
        s.haveTicks = true;
        s.tickCounter = tickCounter_->load(std::memory_order_relaxed);
    }
    if (soundCard_ && soundCard_->musicPlaying()) {
        s.musicOrder = soundCard_->currentOrder();
        s.musicRow = soundCard_->currentRow();
    }
    const uint32_t now = s.showTimeMs;
    if (now - fpsSampleMs_ >= 1000) {
        const uint64_t presents = sceneLog_.presentsTotal();
        framesPerSecond_ = double(presents - fpsSamplePresents_) * 1000.0 / double(now - fpsSampleMs_);
        fpsSampleMs_ = now;
        fpsSamplePresents_ = presents;
    }
    s.framesPerSecond = framesPerSecond_;
    return s;
}

void Machine::refreshIfDue() {
    const uint64_t n = clock_.refreshNumber();
    if (n == lastRefresh_) return;
    lastRefresh_ = n;
    bool haveStatus = false;
    StudyStatus status;
    for (auto& d : displays_) {
        if (d->wantsStudyStatus()) {
            if (!haveStatus) status = studyStatus();
            haveStatus = true;
            d->studyStatus(status);
        }
        d->refresh(video_, clock_.now());
    }
}

void Machine::idle() {
    throwIfInterrupted();
    // Window events at least at every refresh; in virtual time not at every event.
    if (clock_.mode() == TimeMode::Real || ++idlesSincePump_ >= 64) {
        idlesSincePump_ = 0;
        for (auto& d : displays_) d->pumpEvents();
    }
    clock_.waitForNextEvent();
    if (clock_.mode() == TimeMode::Virtual && soundCard_) soundCard_->advanceTo(clock_.now());
    refreshIfDue();
}

}  // namespace platform
