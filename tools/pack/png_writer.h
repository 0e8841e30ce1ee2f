// PNG output for the extract and sheet commands (libpng): 8-bit palette pictures with their
// palette as stored, greyscale images, and RGB sheets. Written through a temporary file and a
// rename, so a failed write never leaves half a file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pack {

void writePalettePng(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                     const std::array<uint8_t, 768>& palette);
void writeGreyPng(const std::string& path, int width, int height, std::span<const uint8_t> pixels);
void writeRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb);

}  // namespace pack
