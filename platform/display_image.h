// platform/display_image.h — the display's picture as the viewer sees it: video memory through the
// colour table, in 8-bit RGB or RGBA, and the last picture a display converted (so that an
// unchanged one is not converted again).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace platform {

// 6-bit DAC component to 8 bits, so that 63 becomes 255.
constexpr uint8_t dacTo8Bit(uint8_t v) { return uint8_t((unsigned(v & 63) * 255 + 31) / 63); }

// The picture the display shows: 320 x 200 RGB, rows of video memory through the colour table,
// with only the first visibleRows() rows shown, each stretched to fill the 200 lines.
std::vector<uint8_t> displayImage(const Video& video);
// The same into `rgb` (sized to fit), for callers that convert at every refresh and keep a buffer.
void displayImage(const Video& video, std::vector<uint8_t>& rgb);
// The same as RGBA with opaque alpha into `rgba` (320 x 200 x 4 bytes), as a canvas takes it.
void displayImageRgba(const Video& video, uint8_t* rgba);

// What a display converted last: its video memory, colour table and visible rows.
class LastPicture {
public:
    // True when `video` shows another picture than the one held (or none is held yet); it is then
    // held instead.
    bool changedTo(const Video& video);
    const ColourTable& colours() const { return colours_; }

private:
    bool held_ = false;
    std::array<uint8_t, size_t(ScreenWidth) * ScreenHeight> memory_{};
    ColourTable colours_{};
    int rows_ = 0;
};

}  // namespace platform
