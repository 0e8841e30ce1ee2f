#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/png_writer.h"

namespace platform {

std::string frameFileName(uint32_t timeMs) {
    char name[48];
    std::snprintf(name, sizeof name, "frame-%04u.%03u.png", timeMs / 1000, timeMs % 1000);
    return name;
}

FrameCapture::FrameCapture(std::string directory, std::vector<uint32_t> timesMs)
    : directory_(std::move(directory)), timesMs_(std::move(timesMs)) {
    std::sort(timesMs_.begin(), timesMs_.end());
}

void FrameCapture::refresh(const Video& video, uint64_t cycles) {
    const uint64_t nowMs = cycles * 1000 / TimerInputHz;
    if (next_ >= timesMs_.size() || timesMs_[next_] > nowMs) return;
    const std::vector<uint8_t> rgb = displayImage(video);
    while (next_ < timesMs_.size() && timesMs_[next_] <= nowMs) {
        const std::string path = directory_ + "/" + frameFileName(timesMs_[next_]);
        std::string error;
        if (!writePng(path, ScreenWidth, ScreenHeight, 3, rgb.data(), &error)) throw std::runtime_error(error);
        written_.push_back(path);
        ++next_;
    }
}

}  // namespace platform
