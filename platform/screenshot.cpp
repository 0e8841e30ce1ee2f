/*
 * Names a picture by local time and saves it as two PNG files, first as given and then enlarged,
 * stopping at the first failure.
 */
#include "platform/screenshot.h"

#include <ctime>

#include "platform/png_writer.h"
#include "platform/video.h"
#include "platform/video_recorder.h"

namespace platform {

std::string screenshotBaseName(long long t) {
    const std::time_t when = std::time_t(t);
    std::tm tm{};
    localtime_r(&when, &tm);
    char name[64];
    std::strftime(name, sizeof name, "kalmora-%Y%m%d-%H%M%S", &tm);
    return name;
}

// `rgb` must hold 192000 bytes, since writePng receives only a pointer. When the second write
// fails, the first file stays.
std::string writeScreenshots(const std::string& base, const std::vector<uint8_t>& rgb) {
    std::string error;
    if (!writePng(base + ".png", ScreenWidth, ScreenHeight, 3, rgb.data(), &error)) return error;
    std::vector<uint8_t> enlarged;
    scaleNearest(rgb, ScreenshotWidth, ScreenshotHeight, enlarged);
    if (!writePng(base + "-4x3.png", ScreenshotWidth, ScreenshotHeight, 3, enlarged.data(), &error)) return error;
    return "";
}

}  // namespace platform
