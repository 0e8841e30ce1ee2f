/*
 * Saves the picture at chosen show times as PNG files, hash lines or both. The constructor sorts
 * the times and empties the hash file; each refresh then compares the clock with the earliest time
 * still pending and moves next_ forward past the ones it has served.
 */
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/png_writer.h"

namespace platform {

std::string frameFileName(uint32_t timeMs) {
    char name[48];
    // 83456 ms gives frame-0083.456.png, so names sort by time up to 9999 seconds.
    std::snprintf(name, sizeof name, "frame-%04u.%03u.png", timeMs / 1000, timeMs % 1000);
    return name;
}

FrameCapture::FrameCapture(std::string directory, std::vector<uint32_t> timesMs, std::string hashFile)
    : directory_(std::move(directory)), hashFile_(std::move(hashFile)), timesMs_(std::move(timesMs)) {
    std::sort(timesMs_.begin(), timesMs_.end());
    // Emptied here because refresh appends; an unwritable path also fails before the run begins.
    if (!hashFile_.empty()) {
        FILE* f = std::fopen(hashFile_.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + hashFile_);
        std::fclose(f);
    }
}

void FrameCapture::refresh(const Video& video, uint64_t cycles) {
    const uint64_t nowMs = cycles * 1000 / TimerInputHz;
    if (next_ >= timesMs_.size() || timesMs_[next_] > nowMs) return;
    std::vector<uint8_t> rgb;
    if (!directory_.empty()) rgb = displayImage(video);
    // One refresh can serve several times, duplicates included; they share the same picture.
    while (next_ < timesMs_.size() && timesMs_[next_] <= nowMs) {
        if (!directory_.empty()) {
            const std::string path = directory_ + "/" + frameFileName(timesMs_[next_]);
            std::string error;
            if (!writePng(path, ScreenWidth, ScreenHeight, 3, rgb.data(), &error)) throw std::runtime_error(error);
            written_.push_back(path);
        }
        if (!hashFile_.empty()) {
            FILE* f = std::fopen(hashFile_.c_str(), "a");
            if (!f) throw std::runtime_error("cannot write " + hashFile_);
            std::fprintf(f, "%u %016llx\n", timesMs_[next_], static_cast<unsigned long long>(displayHash(video)));
            std::fclose(f);
        }
        ++next_;
    }
}

}  // namespace platform
