/*
 * Saves the picture at the first refresh at or after each requested show time, as a PNG, a hash
 * line or both. refresh() moves next_ along the sorted times, and finish() returns those it did
 * not reach. Hash lines gather in memory and reach their file in one write.
 */
#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/output_file.h"
#include "platform/display_image.h"
#include "platform/png_writer.h"

namespace platform {

// Zero padding keeps names in time order up to 9999 s: 83456 ms gives frame-0083.456.png.
std::string frameFileName(uint32_t timeMs) {
    char name[48];
    std::snprintf(name, sizeof name, "frame-%04u.%03u.png", timeMs / 1000, timeMs % 1000);
    return name;
}

FrameCapture::FrameCapture(std::string directory, std::vector<uint32_t> timesMs, std::string hashFile)
    : directory_(std::move(directory)), hashFile_(std::move(hashFile)), timesMs_(std::move(timesMs)) {
    // refresh() stops at the first time still ahead and finish() returns the tail, so both need
    // ascending order.
    std::sort(timesMs_.begin(), timesMs_.end());
    // Said before the run, not after it has rendered up to the first time.
    const auto check = [](const std::string& path, const std::string& problem) {
        if (!problem.empty()) throw OutputError("cannot write " + path + ": " + problem);
    };
    if (!directory_.empty()) check(directory_, outputFolderProblem(directory_));
    if (!hashFile_.empty()) check(hashFile_, outputFileProblem(hashFile_));
}

void FrameCapture::refresh(const Video& video, uint64_t cycles) {
    const uint64_t nowMs = cycles * 1000 / TimerInputHz;
    if (next_ >= timesMs_.size() || timesMs_[next_] > nowMs) return;
    std::vector<uint8_t> rgb;
    if (!directory_.empty()) rgb = displayImage(video);
    // Times falling due in the same refresh share its one converted picture.
    while (next_ < timesMs_.size() && timesMs_[next_] <= nowMs) {
        if (!directory_.empty()) {
            const std::string path = directory_ + "/" + frameFileName(timesMs_[next_]);
            std::string error;
            if (!writePng(path, ScreenWidth, ScreenHeight, 3, rgb.data(), &error)) throw OutputError(error);
            written_.push_back(path);
        }
        if (!hashFile_.empty()) {
            char line[48];
            std::snprintf(line, sizeof line, "%u %016llx\n", timesMs_[next_],
                          static_cast<unsigned long long>(displayHash(video)));
            hashLines_ += line;
        }
        // Reached only after both writes, so a time whose write threw is still among those
        // finish() returns.
        ++next_;
    }
    if (done()) writeHashes();
}

void FrameCapture::writeHashes() {
    if (hashFile_.empty() || hashesWritten_) return;
    // Set before writing, so a later finish() neither repeats the write nor retries a failed one.
    hashesWritten_ = true;
    std::string error;
    const auto* bytes = reinterpret_cast<const uint8_t*>(hashLines_.data());
    if (!writeWholeFile(hashFile_, {bytes, hashLines_.size()}, error)) throw OutputError(error);
}

std::vector<uint32_t> FrameCapture::finish() {
    writeHashes();
    return {timesMs_.begin() + std::ptrdiff_t(next_), timesMs_.end()};
}

}  // namespace platform
