/*
 * Keeps one record per scene and fills the newest from differences: begin saves the tick count and
 * the thread's CPU time, and end subtracts them from new readings. In between, each timed present
 * charges the CPU time since the previous reading to its frame. CPU readings belong to the calling
 * thread, so begin, end, presents and idle notes must come from one thread; only the tick counter
 * is atomic.
 */
#include "platform/scene_log.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace platform {

uint64_t threadCpuNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void SceneLog::restart() {
    scenes_.clear();
    ticks_.store(0);
    ticksAtStart_ = lastPresentCpuNs_ = startCpuNs_ = waitingWorkNs_ = setupWaitingNs_ = 0;
    running_ = false;
    presentsTotal_ = 0;
    for (auto& part : lastOrderQueryMs_) std::fill(std::begin(part), std::end(part), 0u);
}

void SceneLog::begin(int part, int number, std::string name, uint32_t nowMs) {
    // An open scene ends at the moment the next starts. This must precede the push, because end
    // writes to the last record.
    if (running_) end(nowMs);
    SceneRecord r;
    r.part = part;
    r.number = number;
    r.name = std::move(name);
    r.startMs = nowMs;
    scenes_.push_back(std::move(r));
    ticksAtStart_ = ticks_.load(std::memory_order_relaxed);
    lastPresentCpuNs_ = startCpuNs_ = threadCpuNanoseconds();
    waitingWorkNs_ = setupWaitingNs_ = 0;
    running_ = true;
}

void SceneLog::end(uint32_t nowMs) {
    if (!running_) return;
    SceneRecord& r = scenes_.back();
    r.endMs = nowMs;
    r.ticks = ticks_.load(std::memory_order_relaxed) - ticksAtStart_;
    r.cpuMs = double(threadCpuNanoseconds() - startCpuNs_) / 1e6;
    r.ended = true;
    running_ = false;
}

void SceneLog::notePresent() {
    ++presentsTotal_;
    if (!running_) return;
    SceneRecord& r = scenes_.back();
    ++r.frames;
    if (!timeFrames_) return;
    const uint64_t cpu = threadCpuNanoseconds();
    const uint64_t spent = cpu - lastPresentCpuNs_;
    // Unsigned subtraction would wrap if mixing exceeded the time spent, hence the zero. With 9 ms
    // spent and 4 ms of mixing, the frame costs 5 ms.
    const uint64_t drawing = spent > waitingWorkNs_ ? spent - waitingWorkNs_ : 0;
    r.slowestFrameMs = std::max(r.slowestFrameMs, double(drawing) / 1e6);
    r.drawingMs += double(drawing) / 1e6;
    lastPresentCpuNs_ = cpu;
    waitingWorkNs_ = 0;
}

void SceneLog::noteSetupWait() {
    // Only until the scene's first frame: a thread CPU reading is a system call.
    const uint64_t cpu = threadCpuNanoseconds();
    // Set-up is measured afresh from the scene's start at each wait, so mixing has to add up
    // across waits: 30 ms of CPU with 5 mixed gives 25, then 50 ms with 5 more gives 40.
    setupWaitingNs_ += waitingWorkNs_;
    const uint64_t spent = cpu - startCpuNs_;
    scenes_.back().setupMs = double(spent > setupWaitingNs_ ? spent - setupWaitingNs_ : 0) / 1e6;
    lastPresentCpuNs_ = cpu;
    waitingWorkNs_ = 0;
}

double SceneLog::partCpuMs(int part) const {
    double sum = 0;
    for (const SceneRecord& r : scenes_) {
        if (r.part == part) sum += r.cpuMs;
    }
    return sum;
}

std::string SceneLog::orderQueries() const {
    std::string out;
    char line[64];
    for (int part = 1; part <= 2; ++part) {
        for (int order = 0; order < 256; ++order) {
            // Part 1 is in row 1 and part 2 in row 0. A stored 12501 prints as 12.500, and a query
            // at 0 ms still differs from never.
            const uint32_t t = lastOrderQueryMs_[part & 1][order];
            if (t == 0) continue;
            std::snprintf(line, sizeof line, "%d %d %.3f\n", part, order, (t - 1) / 1000.0);
            out += line;
        }
    }
    return out;
}

std::string SceneLog::table() const {
    std::string out = "part scene name start_s end_s frames ticks slowest_ms mean_ms cpu_s setup_ms\n";
    char line[200];
    for (const SceneRecord& r : scenes_) {
        const double meanMs = r.frames > 0 ? r.drawingMs / r.frames : 0.0;
        std::snprintf(line, sizeof line, "%d %d %s %.3f %.3f %u %llu %.3f %.3f %.3f %.3f\n", r.part, r.number,
                      r.name.c_str(), r.startMs / 1000.0, (r.ended ? r.endMs : r.startMs) / 1000.0, r.frames,
                      static_cast<unsigned long long>(r.ticks), r.slowestFrameMs, meanMs, r.cpuMs / 1000.0, r.setupMs);
        out += line;
    }
    return out;
}

}  // namespace platform
