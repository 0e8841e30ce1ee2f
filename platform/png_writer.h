// platform/png_writer.h — PNG files through libpng: 8-bit RGB or greyscale images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes rows of `channels` (1 = grey, 3 = RGB) bytes per pixel, as a whole file (see
// output_file.h). Returns false and sets `error` ("cannot write PATH: REASON").
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error = nullptr);

// Reads an 8-bit RGB PNG (tests); false when it cannot.
bool readPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace platform
