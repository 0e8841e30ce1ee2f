// platform/png_writer.h — PNG files through libpng: 8-bit RGB or greyscale images, and the
// display's picture (video memory through the colour table) as the viewer sees it.
#pragma once

#include <cstdint>
#include <string>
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

// Writes rows of `channels` (1 = grey, 3 = RGB) bytes per pixel, as a whole file (see
// output_file.h). Returns false and sets `error` ("cannot write PATH: REASON").
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error = nullptr);

// Reads an 8-bit RGB PNG (tests); false when it cannot.
bool readPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace platform
