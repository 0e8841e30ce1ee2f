// platform/machine.h — the emulated PC that lives for the whole run, across the hand-over from part
// one to part two: video, clock, memory blocks, console, sound card, and the displays that show the
// picture. `idle()` is the one yield point: every wait of the programs calls it inside its loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/scene_log.h"
#include "platform/sound_card.h"
#include "platform/video.h"
#include "platform/video_recorder.h"

namespace platform {

// What the sound setup screen hands back: device, port, IRQ, DMA and quality as the screen leaves
// them (-1 and 255 leave port, IRQ and DMA to the driver's detection).
struct SetupAnswers {
    int16_t device = 0, port = -1, irq = 255, dma = 255, quality = 0;
    friend bool operator==(const SetupAnswers&, const SetupAnswers&) = default;
};

struct MachineOptions {
    TimeMode time = TimeMode::Real;
    bool window = true;
    WindowOptions windowOptions;
    std::string framesDirectory;        // with captureTimesMs: PNG frames at those show times
    std::string hashFile;               // with captureTimesMs: the display's hash at those show times
    std::vector<uint32_t> captureTimesMs;
    std::string dataDirectory = ".";    // where the program files are opened
    bool expandedMemory = true;         // whether an expanded-memory manager is present
    RecordOptions record;               // record.file not empty: the run goes to a video (virtual time)
    // Not empty: the run starts in virtual time without a window and switches to real time (with the
    // window, unless `window` is false, and the music on the speakers) where this scene begins:
    // "P.N" (part and number), a scene name, or N (position in the show, from 1).
    std::string startAt;
    // Given: the setup screen is answered with these and not shown (the launcher's --sound).
    std::optional<SetupAnswers> setupAnswers;
};

// The viewer asked for another scene (the window's keys): the launcher runs the show again from its
// start up to scene `position` (1 = the run's first) after Machine::restartAtScene. Not a
// std::exception, so that no handler of failures takes it by mistake.
struct SceneJumpRequested {
    size_t position = 0;
};

// A machine without a window on the deterministic clock: what tests, tools and benchmarks run on.
inline MachineOptions headlessVirtualOptions(std::string dataDirectory = ".") {
    MachineOptions o;
    o.time = TimeMode::Virtual;
    o.window = false;
    o.dataDirectory = std::move(dataDirectory);
    return o;
}

class Machine {
public:
    // `console` may be given by tests; otherwise the process's terminal is used.
    explicit Machine(const MachineOptions& options, std::unique_ptr<Console> console = nullptr);
    ~Machine();

    Video& video() { return video_; }
    Clock& clock() { return clock_; }
    Memory& memory() { return memory_; }
    Console& console() { return *console_; }
    SoundCard* soundCard() { return soundCard_.get(); }
    void setSoundCard(std::unique_ptr<SoundCard> card) {
        soundCard_ = std::move(card);
        if (soundCard_) soundCard_->setMixingLog(&sceneLog_);
    }
    const MachineOptions& options() const { return options_; }
    // Where each scene began and ended, and what it cost.
    SceneLog& sceneLog() { return sceneLog_; }
    void beginScene(int part, int number, std::string name);
    // Whether the scene given to start at was reached (always true without one, and after a jump).
    bool startAtReached() const { return options_.startAt.empty() || startedAt_ || jumpTarget_ != 0; }
    void endScene() { sceneLog_.end(showTimeMs()); }
    // The setup screen's answers: given in advance, or kept once the viewer gave them, so that the
    // show run again from its start (a jump to another scene) does not ask again.
    const std::optional<SetupAnswers>& setupAnswers() const { return setupAnswers_; }
    void keepSetupAnswers(const SetupAnswers& answers) { setupAnswers_ = answers; }
    // The running program's tick counter, for the study overlay (nullptr: none).
    void setTickCounterSource(const std::atomic<uint32_t>* counter) { tickCounter_ = counter; }
    // What the study overlay shows now.
    StudyStatus studyStatus();

    // The BIOS mode set: shows a refresh still due, clears video memory, loads the default colours,
    // tells the displays.
    void setVideoMode(VideoMode mode);

    // The window's keys for the next and the previous scene raise SceneJumpRequested from idle()
    // once the launcher has a way to run the show again (otherwise they are ignored).
    void enableSceneJumps() { sceneJumps_ = true; }
    // A reset of the machine for a jump: clock, video, memory, sound card and scene marks as at
    // power-on; the window stays open with its last picture (and its keys answered) while the show
    // runs ahead headless in virtual time, as for a scene to start at, up to scene `position`, and
    // goes on from there in real time with the music. The setup screen's answers are kept. A scene
    // the show does not have runs it to its end.
    void restartAtScene(size_t position);
    // The viewer paused the show (Space): the clock, the ticks and the music stand still, the
    // window answers its keys. The viewer's keys act only in real time, in a run that takes no
    // frames, hashes or video.
    bool paused() const { return viewerPaused_; }

    // The yield point: shows the refresh that began since the last wait, with what the program
    // wrote since it began (as the hardware shows what is written in the vertical blank), handles
    // window events, then waits for the next event (real time) or jumps to it (virtual time).
    // Raises QuitRequested when the viewer asked to stop. In real time idle() sleeps until the next
    // tick or the next retrace starts, idleUntil(c) until the next tick or cycle c (a wait's own
    // deadline); while a display shows the refreshes, both also wake at each refresh.
    // In real time the clock starts at the first call: what runs before the show's first wait (the
    // setup screen waiting for keys, loading) takes no show time, as in virtual time, so show times
    // agree between the two.
    void idle();
    void idleUntil(uint64_t wakeAtCycles);

    // Show time: milliseconds since the machine started.
    uint32_t showTimeMs() const { return clock_.milliseconds(); }

    // Adds a display (tests use their own).
    void addDisplay(std::unique_ptr<Display> display) { displays_.push_back(std::move(display)); }
    // Each display's line for the run's statistics (those that have one).
    std::vector<std::string> displayStats() const;
    // True when every requested frame capture has been written.
    bool capturesDone() const;
    // Ends the frame capture (the hash file is written): "" when every show time came, else the
    // line that says which did not. Raises OutputError when the hash file cannot be written.
    std::string finishCapture();
    // Ends a recording: when the run was whole (the show reached its end; a picture shown alone
    // its five seconds), the rest of the sound, ffmpeg finished, the file under its name; else
    // nothing is left. An empty message when there was none.
    RecordingOutcome finishRecording(bool runWhole);
    bool recording() const { return recorder_ != nullptr; }

private:
    void refreshIfDue();
    void switchToRealTime();
    void takeViewerCommands();  // real time only: virtual time leaves the commands with the displays
    void tellStudyStatus();  // to the displays that show the study overlay
    void obey(ViewerCommand command);

    MachineOptions options_;
    Video video_;
    Clock clock_;
    Memory memory_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<SoundCard> soundCard_;
    std::vector<std::unique_ptr<Display>> displays_;
    SceneLog sceneLog_;
    const std::atomic<uint32_t>* tickCounter_ = nullptr;
    uint32_t fpsSampleMs_ = 0;
    uint64_t fpsSamplePresents_ = 0;
    double framesPerSecond_ = 0;
    FrameCapture* capture_ = nullptr;
    VideoRecorder* recorder_ = nullptr;
    bool startedAt_ = false;
    std::optional<SetupAnswers> setupAnswers_;
    Display* window_ = nullptr;             // the window among the displays, or held aside
    std::unique_ptr<Display> heldWindow_;   // the window while a jump runs ahead
    bool sceneJumps_ = false;
    size_t jumpTarget_ = 0;                 // after a restart: the scene's position in the run (from 1)
    bool clockStarted_ = false;
    bool viewerPaused_ = false;
    uint64_t lastRefresh_ = 0;
    uint32_t idlesSincePump_ = 0;
};

}  // namespace platform
