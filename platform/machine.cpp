#include "platform/machine.h"

#include <algorithm>
#include <chrono>

#include "platform/sound_player.h"
#include "platform/terminal_guard.h"

namespace platform {

Machine::Machine(const MachineOptions& options, std::unique_ptr<Console> console)
    : options_(options),
      clock_(options.startAt.empty() ? options.time : TimeMode::Virtual),
      console_(std::move(console)),
      setupAnswers_(options.setupAnswers) {
    installTerminalGuard();
    if (!console_) console_ = std::make_unique<TerminalConsole>();
    // Starting at a scene: the window opens when the scene is reached.
    if (options_.window && options_.startAt.empty()) displays_.push_back(makeWindowDisplay(options_.windowOptions));
    if (!options_.captureTimesMs.empty()) {
        auto capture = std::make_unique<FrameCapture>(options_.framesDirectory, options_.captureTimesMs, options_.hashFile);
        capture_ = capture.get();
        displays_.push_back(std::move(capture));
    }
    soundCard_ = makeSoundCard(clock_.mode());
    soundCard_->setMixingLog(&sceneLog_);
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

void Machine::beginScene(int part, int number, std::string name) {
    if (!options_.startAt.empty() && !startedAt_) {
        const std::string& want = options_.startAt;
        const size_t position = sceneLog_.scenes().size() + 1;
        if (want == name || want == std::to_string(part) + "." + std::to_string(number) ||
            want == std::to_string(position)) {
            startedAt_ = true;
            switchToRealTime();
        }
    }
    sceneLog_.begin(part, number, std::move(name), showTimeMs());
}

void Machine::switchToRealTime() {
    if (options_.time == TimeMode::Virtual) return;  // asked to stay on the deterministic clock
    // The music goes on from the very sample the offline mix reached, on the speakers.
    auto card = makeSoundCard(TimeMode::Real);
    ModulePlayer playback;
    const PlaybackSwitches switches = soundCard_->releasePlayback(playback);
    card->resumePlayback(playback, switches);
    soundCard_ = std::move(card);
    clock_.switchToRealTime();
    if (options_.window) {
        auto window = makeWindowDisplay(options_.windowOptions);
        window->modeChanged(video_.mode());
        displays_.push_back(std::move(window));
    }
}

std::vector<std::string> Machine::displayStats() const {
    std::vector<std::string> lines;
    for (const auto& d : displays_) {
        std::string line = d->statsLine();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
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

void Machine::idle() { idleUntil(refreshStart(clock_.refreshNumber() + 1)); }

void Machine::idleUntil(uint64_t wakeAtCycles) {
    throwIfInterrupted();
    sceneLog_.noteIdle();
    // Frames asked of a run that starts at a scene: it ends when they are written.
    if (startedAt_ && capture_ && capturesDone()) throw QuitRequested();
    // Window events at least at every refresh; in virtual time not at every event.
    if (clock_.mode() == TimeMode::Real || ++idlesSincePump_ >= 64) {
        idlesSincePump_ = 0;
        for (auto& d : displays_) d->pumpEvents();
    }
    if (!displays_.empty()) wakeAtCycles = std::min(wakeAtCycles, refreshStart(clock_.refreshNumber() + 1));
    clock_.waitForNextEvent(wakeAtCycles);
    // The card notes the time it spends mixing in the scene log itself: not the frame's cost.
    if (clock_.mode() == TimeMode::Virtual && soundCard_) soundCard_->advanceTo(clock_.now());
    refreshIfDue();
}

}  // namespace platform
