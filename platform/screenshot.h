// platform/screenshot.h — the pictures F12 saves: the 320 x 200 picture as video memory shows it
// (every pixel as it is), and the same picture as the window shows it, at 4:3 with crisp square
// pixels: each pixel 5 wide and 6 tall, 1600 x 1200, the size of the default video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int ScreenshotWidth = 1600;
inline constexpr int ScreenshotHeight = 1200;

// "kalmora-YYYYmmdd-HHMMSS" for the local time `t` (seconds since the epoch).
std::string screenshotBaseName(long long t);

// Writes BASE.png (320 x 200) and BASE-4x3.png (1600 x 1200) from a 320 x 200 RGB picture.
// "" when both were written, else the reason.
std::string writeScreenshots(const std::string& base, const std::vector<uint8_t>& rgb);

}  // namespace platform
