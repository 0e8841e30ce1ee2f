// A picture as the generators paint it before encoding: 8-bit palette, row-major palette indices.
// The encoder (fgd_encoder.h) turns it into the run-length picture format of the packs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pack::art {

struct Image {
    uint16_t width = 0;
    uint16_t height = 0;
    std::array<uint8_t, 768> palette{};  // 256 x (red, green, blue), 0..255 each
    std::vector<uint8_t> pixels;         // width * height palette indices, top row first

    Image() = default;
    Image(uint16_t w, uint16_t h) : width(w), height(h), pixels(size_t{w} * h, 0) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + size_t(x)]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + size_t(x)]; }
    void setColour(int index, uint8_t r, uint8_t g, uint8_t b) {
        palette[size_t(index) * 3] = r;
        palette[size_t(index) * 3 + 1] = g;
        palette[size_t(index) * 3 + 2] = b;
    }
};

// Paints a picture at a detail level: 0 is the full picture, each higher level a simpler one
// (flatter areas, fewer colours in a region). Returns nullopt when there is no simpler level.
using PictureRenderer = std::function<std::optional<Image>(int detail)>;

}  // namespace pack::art
