/*
 * Works out when refreshes are due on the host's clock, how to mix two neighbours, and how late
 * the shown ones were. Arrivals fed to RefreshSchedule settle the offset that dueNs adds, and
 * those due times are what blendWeight compares.
 */
#include "platform/frame_pacer.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"

namespace platform {
namespace {

// Arrivals further than this from the schedule mean the schedule itself moved.
constexpr int64_t ScheduleJumpNs = 100'000'000;

}  // namespace

int64_t cyclesToNs(uint64_t cycles) {
    // Multiplying all cycles by a billion would overflow; the remainder stays below one second's
    // worth.
    const uint64_t whole = cycles / TimerInputHz, part = cycles % TimerInputHz;
    return int64_t(whole * 1'000'000'000ull + part * 1'000'000'000ull / TimerInputHz);
}

void RefreshSchedule::noteArrival(uint64_t cycles, int64_t hostNs) {
    const int64_t offset = hostNs - cyclesToNs(cycles);
    // With an offset of 5 ms, an arrival at 8 ms changes nothing, one at 3 ms lowers it to 3, and
    // one at 120 ms restarts the schedule.
    if (!known_ || offset < offsetNs_ - ScheduleJumpNs || offset > offsetNs_ + ScheduleJumpNs) {
        known_ = true;
        offsetNs_ = offset;
    } else if (offset < offsetNs_) {
        offsetNs_ = offset;
    }
}

uint32_t blendWeight(int64_t firstNs, int64_t secondNs, int64_t atNs) {
    // Equal due times end here, before the division. Dues of 0 and 14 with atNs 7 give 128.
    if (atNs <= firstNs || secondNs <= firstNs) return atNs <= firstNs ? 0 : 256;
    if (atNs >= secondNs) return 256;
    return uint32_t((atNs - firstNs) * 256 / (secondNs - firstNs));
}

void blendPictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t w, std::vector<uint8_t>& out) {
    out.resize(a.size());
    // The weights add up to 256, so two bytes of 255 still give 255. b must be at least as long as
    // a.
    for (size_t i = 0; i < a.size(); ++i) out[i] = uint8_t((a[i] * (256 - w) + b[i] * w + 128) >> 8);
}

void PacingStats::noteShown(int64_t lateNs) {
    if (late_.capacity() == 0) late_.reserve(32768);
    late_.push_back(lateNs);
}

std::string PacingStats::summary() const {
    char line[160];
    if (late_.empty()) {
        std::snprintf(line, sizeof line, "refreshes %llu shown 0", static_cast<unsigned long long>(refreshes_));
        return line;
    }
    std::vector<int64_t> sorted = late_;
    std::sort(sorted.begin(), sorted.end());
    const auto ms = [](int64_t ns) { return double(ns) / 1e6; };
    // For 200 values the median is sorted[100] and p99 is sorted[198].
    std::snprintf(line, sizeof line, "refreshes %llu shown %llu late_ms median %.2f p99 %.2f max %.2f",
                  static_cast<unsigned long long>(refreshes_), static_cast<unsigned long long>(sorted.size()),
                  ms(sorted[sorted.size() / 2]), ms(sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]),
                  ms(sorted.back()));
    return line;
}

}  // namespace platform
