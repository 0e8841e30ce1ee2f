#include "platform/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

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
    if (options_.window && options_.startAt.empty()) {
        displays_.push_back(makeWindowDisplay(options_.windowOptions));
        window_ = displays_.back().get();
    }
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
    clock_.pause();  // real time: until the first wait
}

Machine::~Machine() {
    // The handler goes first, then the displays, while the sound card the recorder was given still
    // exists.
    clock_.setTickHandler(nullptr);
    displays_.clear();
}

void Machine::setVideoMode(VideoMode mode) {
    refreshIfDue();  // a refresh begun before the switch shows the old mode's last picture
    video_.setMode(mode);
    for (auto& d : displays_) d->modeChanged(mode);
}

RecordingOutcome Machine::finishRecording(bool runWhole) {
    if (!recorder_) return {};
    if (runWhole) refreshIfDue();
    return recorder_->finish(clock_.now(), runWhole);
}

void Machine::beginScene(int part, int number, std::string name) {
    if ((jumpTarget_ != 0 || !options_.startAt.empty()) && !startedAt_) {
        const std::string& want = options_.startAt;
        const size_t position = sceneLog_.scenes().size() + 1;
        const bool found = jumpTarget_ != 0 ? position == jumpTarget_
                                            : want == name || want == std::to_string(part) + "." + std::to_string(number) ||
                                                  want == std::to_string(position);
        if (found) {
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
    if (heldWindow_) {
        heldWindow_->modeChanged(video_.mode());
        displays_.push_back(std::move(heldWindow_));
    } else if (options_.window) {
        auto window = makeWindowDisplay(options_.windowOptions);
        window->modeChanged(video_.mode());
        window_ = window.get();
        displays_.push_back(std::move(window));
    }
}

void Machine::restartAtScene(size_t position) {
    for (auto it = displays_.begin(); it != displays_.end(); ++it) {
        if (it->get() == window_) {
            heldWindow_ = std::move(*it);
            displays_.erase(it);
            break;
        }
    }
    soundCard_.reset();  // the speakers fall silent now
    soundCard_ = makeSoundCard(TimeMode::Virtual);
    soundCard_->setMixingLog(&sceneLog_);
    clock_.restartVirtual();
    video_ = Video{};
    memory_.freeAll();
    sceneLog_.restart();
    jumpTarget_ = position;
    startedAt_ = false;
    viewerPaused_ = false;
    clockStarted_ = true;
    lastRefresh_ = clock_.refreshNumber();
    idlesSincePump_ = 0;
    fpsSampleMs_ = 0;
    fpsSamplePresents_ = 0;
}

void Machine::takeViewerCommands() {
    // Frames, hashes and videos come from the deterministic clock: nothing the viewer does changes them.
    const bool obeyed = !capture_ && !recorder_;
    for (auto& d : displays_) {
        for (const ViewerCommand c : d->takeCommands()) {
            if (obeyed) obey(c);
        }
    }
}

void Machine::obey(ViewerCommand command) {
    if (command == ViewerCommand::TogglePause) {
        viewerPaused_ = !viewerPaused_;
        if (viewerPaused_) {
            clock_.pause();
        } else {
            clock_.resume();
        }
        if (soundCard_) soundCard_->pause(viewerPaused_);
        tellStudyStatus();  // the overlay says so at once
        return;
    }
    if (!sceneJumps_) return;
    // The scene now running, or the one that ended last (between scenes); 0 before the first.
    const size_t now = sceneLog_.scenes().size();
    const bool inScene = sceneLog_.current() != nullptr;
    size_t target = 1;
    if (command == ViewerCommand::NextScene) {
        target = now + 1;
    } else if (now > 1) {
        target = inScene ? now - 1 : now;  // between scenes: the one that just ended
    }
    throw SceneJumpRequested{target};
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

std::string Machine::finishCapture() {
    if (!capture_) return "";
    const std::vector<uint32_t> missed = capture_->finish();
    if (missed.empty()) return "";
    // Show times as --at takes them: seconds, with the decimals they have.
    auto seconds = [](uint32_t ms) {
        std::string text = std::to_string(ms / 1000);
        if (ms % 1000 != 0) {
            char decimals[8];
            std::snprintf(decimals, sizeof decimals, ".%03u", ms % 1000);
            text += decimals;
            while (text.back() == '0') text.pop_back();
        }
        return text;
    };
    char end[32];
    std::snprintf(end, sizeof end, "%.3f", showTimeMs() / 1000.0);
    std::string line = "kalmora: the run ended at " + std::string(end) + " s; nothing written for --at ";
    for (size_t i = 0; i < missed.size(); ++i) line += (i ? ", " : "") + seconds(missed[i]);
    return line;
}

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
    s.paused = viewerPaused_;
    return s;
}

void Machine::tellStudyStatus() {
    bool haveStatus = false;
    StudyStatus status;
    for (auto& d : displays_) {
        if (!d->wantsStudyStatus()) continue;
        if (!haveStatus) status = studyStatus();
        haveStatus = true;
        d->studyStatus(status);
    }
}

void Machine::refreshIfDue() {
    const uint64_t n = clock_.refreshNumber();
    if (n == lastRefresh_) return;
    lastRefresh_ = n;
    tellStudyStatus();
    for (auto& d : displays_) d->refresh(video_, clock_.now());
}

void Machine::idle() { idleUntil(refreshStart(clock_.refreshNumber() + 1)); }

void Machine::idleUntil(uint64_t wakeAtCycles) {
    throwIfInterrupted();
    if (!clockStarted_) {
        clockStarted_ = true;
        clock_.resume();
    }
    // A refresh shows what the program wrote in its blanking: a wait that wakes at a retrace lets
    // the program write its colours and present its frame, and the refresh is taken when the
    // program next waits (in virtual time no time passes in between).
    refreshIfDue();
    sceneLog_.noteIdle();
    // Frames asked of a run that starts at a scene: it ends when they are written.
    if (startedAt_ && capture_ && capturesDone()) throw QuitRequested();
    // Window events at least at every refresh; in virtual time not at every event.
    if (clock_.mode() == TimeMode::Real || ++idlesSincePump_ >= 64) {
        idlesSincePump_ = 0;
        for (auto& d : displays_) d->pumpEvents();
        if (heldWindow_) heldWindow_->pumpEvents();  // Escape still ends the run while it runs ahead
        if (clock_.mode() == TimeMode::Real) takeViewerCommands();
    }
    if (viewerPaused_) {
        // No refresh comes while paused: an overlay shown meanwhile (Tab) learns the state here.
        tellStudyStatus();
        clock_.waitForNextEvent();  // nothing moves: no refresh is due, nothing is mixed
        return;
    }
    if (!displays_.empty()) wakeAtCycles = std::min(wakeAtCycles, refreshStart(clock_.refreshNumber() + 1));
    clock_.waitForNextEvent(wakeAtCycles);
    // The card notes the time it spends mixing in the scene log itself: not the frame's cost.
    if (clock_.mode() == TimeMode::Virtual && soundCard_) soundCard_->advanceTo(clock_.now());
}

}  // namespace platform
