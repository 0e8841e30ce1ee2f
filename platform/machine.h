// platform/machine.h — the emulated PC that lives for the whole run, across the hand-over from part
// one to part two: video, clock, memory blocks, console, sound card, and the displays that show the
// picture. `idle()` is the one yield point: every wait of the programs calls it inside its loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/sound_card.h"
#include "platform/video.h"

namespace platform {

struct MachineOptions {
    TimeMode time = TimeMode::Real;
    bool window = true;
    WindowOptions windowOptions;
    std::string framesDirectory;        // with captureTimesMs: PNG frames at those show times
    std::vector<uint32_t> captureTimesMs;
    std::string dataDirectory = ".";    // where the program files are opened
    bool expandedMemory = true;         // whether an expanded-memory manager is present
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
    void setSoundCard(std::unique_ptr<SoundCard> card) { soundCard_ = std::move(card); }
    const MachineOptions& options() const { return options_; }

    // The BIOS mode set: clears video memory, loads the default colours, tells the displays.
    void setVideoMode(VideoMode mode);

    // The yield point: shows a refresh when one is due, handles window events, then waits for the
    // next event (real time) or jumps to it (virtual time). Raises QuitRequested when the viewer
    // asked to stop. In real time idle() sleeps until the next tick or the next retrace starts,
    // idleUntil(c) until the next tick or cycle c (a wait's own deadline); while a display shows
    // the refreshes, both also wake at each refresh to show it.
    void idle();
    void idleUntil(uint64_t wakeAtCycles);

    // Show time: milliseconds since the machine started.
    uint32_t showTimeMs() const { return clock_.milliseconds(); }

    // Adds a display (tests use their own).
    void addDisplay(std::unique_ptr<Display> display) { displays_.push_back(std::move(display)); }
    // True when every requested frame capture has been written.
    bool capturesDone() const;

private:
    void refreshIfDue();

    MachineOptions options_;
    Video video_;
    Clock clock_;
    Memory memory_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<SoundCard> soundCard_;
    std::vector<std::unique_ptr<Display>> displays_;
    FrameCapture* capture_ = nullptr;
    uint64_t lastRefresh_ = 0;
    uint32_t idlesSincePump_ = 0;
};

}  // namespace platform
