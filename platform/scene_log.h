// platform/scene_log.h — the marks the main routines put at each scene's start and end, and what
// the machine measured in between: show time, frames presented, timer ticks, the slowest frame's
// CPU cost. `--stats` prints it; anything that needs to know where a scene begins reads it here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SceneRecord {
    int part = 0;                // 1 or 2
    int number = 0;              // 1.. in show order within the part
    std::string name;            // one word
    uint32_t startMs = 0;        // show time at the start mark
    uint32_t endMs = 0;          // show time at the end mark (0 while it runs)
    uint32_t frames = 0;         // frames presented (whole frames or rectangles copied to video memory)
    uint64_t ticks = 0;          // timer interrupts delivered while it ran, at whatever rate
    double slowestFrameMs = 0;   // the largest CPU time spent between two presented frames (the
                                 // first: since the last wait before it), not counting the
                                 // offline music mixing done while waiting
    double drawingMs = 0;        // the CPU time of all its frames, counted as for slowestFrameMs
    double setupMs = 0;          // the CPU time from the start mark to the last wait before the
                                 // first frame (loading, tables): not counted as a frame's
    double cpuMs = 0;            // CPU time of the program's thread while it ran
    bool ended = false;
};

class SceneLog {
public:
    void begin(int part, int number, std::string name, uint32_t nowMs);
    void end(uint32_t nowMs);
    // Frame costs are measured only when asked for (`--stats`): a thread CPU reading is a system
    // call, and one per present is a measurable share of the show's own work.
    void timeFrames(bool on) { timeFrames_ = on; }
    // Forgets every mark and count (the machine was reset); whether frames are timed stays.
    void restart();
    // Called by the present primitives; counts the frame and, when frames are timed, measures the
    // CPU time since the previous present (for a scene's first frame: since the program last
    // waited, what came before being its set-up).
    void notePresent();
    // Called when the program waits (the machine idles).
    void noteIdle() {
        if (timeFrames_ && running_ && scenes_.back().frames == 0) noteSetupWait();
    }
    // Time the machine spent mixing music offline while the program waited: not the frame's cost.
    void noteWaitingWork(uint64_t ns) { waitingWorkNs_ += ns; }
    // Called by the tick handler, on the timer thread in real time.
    void noteTick() { ticks_.fetch_add(1, std::memory_order_relaxed); }

    // A scene asked whether the music has reached `order` (or waits for it): the last such moment
    // of each order per part is when a silent run wants that order to begin.
    void noteOrderQuery(int order, uint32_t nowMs) {
        if (order >= 0 && order < 256 && running_) lastOrderQueryMs_[size_t(scenes_.back().part & 1)][size_t(order)] = nowMs + 1;
    }
    // CPU milliseconds of the scenes of `part`.
    double partCpuMs(int part) const;
    // "part order show_s" lines for every order queried, in order.
    std::string orderQueries() const;

    const std::vector<SceneRecord>& scenes() const { return scenes_; }
    // True when part two's last marked scene ended: the show ran to its closing text.
    bool showCompleted() const { return !scenes_.empty() && scenes_.back().part == 2 && scenes_.back().ended; }
    // The scene running now, or nullptr between scenes.
    const SceneRecord* current() const { return running_ ? &scenes_.back() : nullptr; }
    // Frames presented since the machine started, in and between scenes.
    uint64_t presentsTotal() const { return presentsTotal_; }
    // The table `--stats` prints: a header line, then one line per scene.
    std::string table() const;

private:
    void noteSetupWait();

    std::vector<SceneRecord> scenes_;
    std::atomic<uint64_t> ticks_{0};
    uint64_t ticksAtStart_ = 0;
    uint64_t lastPresentCpuNs_ = 0;
    uint64_t startCpuNs_ = 0;
    uint64_t waitingWorkNs_ = 0;  // since the last present
    uint64_t setupWaitingNs_ = 0;  // of the scene's set-up
    bool running_ = false;
    bool timeFrames_ = false;
    uint64_t presentsTotal_ = 0;
    uint32_t lastOrderQueryMs_[2][256] = {};  // [part 2, part 1][order]: show time + 1, 0 = never
};

// CPU time used by the calling thread, in nanoseconds.
uint64_t threadCpuNanoseconds();

}  // namespace platform
