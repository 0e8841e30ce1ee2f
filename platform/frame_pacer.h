// platform/frame_pacer.h — which of the show's 70 Hz refreshes the window shows at each of the
// host's frames, and how well it kept to the refresh schedule. No SDL here: the window's thread
// asks these questions, the tests ask them with made-up times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// exact: every refresh is shown as soon as it comes (on a 60 Hz screen some are never seen);
// blend: each host frame shows the two refreshes nearest its time, mixed by how near each is.
enum class Pacing { Exact, Blend };

// Machine cycles to nanoseconds, without overflow for any run length.
int64_t cyclesToNs(uint64_t cycles);

// Where the refreshes fall on the host's clock. Each refresh reaches the window a little after its
// scheduled moment; the least delay seen so far is taken as the schedule's offset, so one late
// arrival does not move it. An arrival far earlier or later than the schedule (the run was stopped
// and resumed, or the clock started over) starts the schedule anew from that arrival.
class RefreshSchedule {
public:
    void noteArrival(uint64_t cycles, int64_t hostNs);
    bool known() const { return known_; }
    // The host time the refresh starting at `cycles` is due.
    int64_t dueNs(uint64_t cycles) const { return cyclesToNs(cycles) + offsetNs_; }

private:
    bool known_ = false;
    int64_t offsetNs_ = 0;
};

// The weight of the later of two refreshes (due at `firstNs` and `secondNs`) in a frame shown for
// the moment `atNs`: 0 before or at the first, 256 at or after the second.
uint32_t blendWeight(int64_t firstNs, int64_t secondNs, int64_t atNs);

// Mixes two pictures of the same size: out = (a * (256 - w) + b * w) / 256, rounded to nearest.
void blendPictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t w, std::vector<uint8_t>& out);

// How late each shown refresh reached the screen against its due time, and how many were skipped.
class PacingStats {
public:
    void noteShown(int64_t lateNs);
    void noteRefresh() { ++refreshes_; }
    uint64_t shown() const { return late_.size(); }
    // "refreshes R shown S late_ms median M p99 P max X" (nothing shown: the counts only).
    std::string summary() const;

private:
    uint64_t refreshes_ = 0;
    std::vector<int64_t> late_;
};

}  // namespace platform
