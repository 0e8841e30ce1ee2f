#include "platform/display_image.h"

#include <cstring>

namespace platform {

namespace {

// `Bytes` (3 or 4) per pixel. The colour table once in 8-bit colour, each entry padded to 4 bytes
// (the pad is `fourth`) so that a pixel is one 4-byte store; with 3 bytes the next pixel's store
// overwrites the pad byte.
template <size_t Bytes>
void convert(const Video& video, uint8_t* out, uint8_t fourth) {
    const int rows = video.visibleRows();
    const uint8_t* mem = video.memory();
    std::array<uint32_t, 256> colourOf;
    const ColourTable& dac = video.colours();
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t bytes[4] = {dacTo8Bit(dac[i].r), dacTo8Bit(dac[i].g), dacTo8Bit(dac[i].b), fourth};
        std::memcpy(&colourOf[i], bytes, 4);
    }
    constexpr size_t RowBytes = size_t(ScreenWidth) * Bytes;
    int previousSource = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
        const int sourceRow = y * rows / ScreenHeight;
        uint8_t* dst = out + size_t(y) * RowBytes;
        if (sourceRow == previousSource) {  // a doubled row: the one above again
            std::memcpy(dst, dst - RowBytes, RowBytes);
            continue;
        }
        previousSource = sourceRow;
        const uint8_t* src = mem + size_t(sourceRow) * ScreenWidth;
        for (int x = 0; x < ScreenWidth - 1; ++x) std::memcpy(dst + x * Bytes, &colourOf[src[x]], 4);
        std::memcpy(dst + (ScreenWidth - 1) * Bytes, &colourOf[src[ScreenWidth - 1]], Bytes);  // the row's end
    }
}

}  // namespace

std::vector<uint8_t> displayImage(const Video& video) {
    std::vector<uint8_t> rgb;
    displayImage(video, rgb);
    return rgb;
}

void displayImage(const Video& video, std::vector<uint8_t>& rgb) {
    rgb.resize(size_t(ScreenWidth) * ScreenHeight * 3);
    convert<3>(video, rgb.data(), 0);
}

void displayImageRgba(const Video& video, uint8_t* rgba) { convert<4>(video, rgba, 255); }

bool LastPicture::changedTo(const Video& video) {
    if (held_ && rows_ == video.visibleRows() && colours_ == video.colours() &&
        std::memcmp(memory_.data(), video.memory(), memory_.size()) == 0) {
        return false;
    }
    held_ = true;
    rows_ = video.visibleRows();
    colours_ = video.colours();
    std::memcpy(memory_.data(), video.memory(), memory_.size());
    return true;
}

}  // namespace platform
