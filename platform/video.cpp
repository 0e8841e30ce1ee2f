/*
 * Holds the display state that programs change and reduces it to one comparable number. Colour
 * writes are masked on the way in, so readers and the hash need no range checks, and a mode change
 * resets everything except the running write count.
 */
#include "platform/video.h"

namespace platform {

Video::Video() : colours_(defaultColours13h()) {}

void Video::writeColours(const ColourTable& colours) {
    for (size_t i = 0; i < colours.size(); ++i) {
        colours_[i] = {uint8_t(colours[i].r & 63), uint8_t(colours[i].g & 63), uint8_t(colours[i].b & 63)};
    }
    ++colourWrites_;
}

// Out-of-range input wraps instead of being clamped: index 256 lands on entry 0, and a component
// of 64 becomes 0.
void Video::writeColour(int index, Rgb666 c) {
    colours_[size_t(index & 255)] = {uint8_t(c.r & 63), uint8_t(c.g & 63), uint8_t(c.b & 63)};
    ++colourWrites_;
}

int Video::visibleRows() const {
    // The register's low five bits hold (scan lines per row - 1); mode 13h doubles 200 rows to 400
    // lines, so value 1 shows 200 rows and value 3 shows 100.
    const int linesPerRow = (maxScanLine_ & 31) + 1;
    // The divisor is 1 to 32, so it can't be zero. Value 2 gives 400 / 3 = 133 rows; value 0 gives
    // 400, which the next line caps at 200.
    const int rows = 400 / linesPerRow;
    return rows > ScreenHeight ? ScreenHeight : rows;
}

void Video::setMode(VideoMode mode) {
    mode_ = mode;
    memory_.fill(0);
    colours_ = defaultColours13h();
    maxScanLine_ = 1;
    // The reload counts as one table write, unlike the constructor's initial load, which leaves
    // the count at 0.
    ++colourWrites_;
}

ColourTable defaultColours13h() {
    ColourTable t{};
    // The sixteen text colours, then a grey ramp; the rest starts black.
    static constexpr uint8_t Cga[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) t[size_t(i)] = {Cga[i][0], Cga[i][1], Cga[i][2]};
    static constexpr uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) t[size_t(16 + i)] = {Greys[i], Greys[i], Greys[i]};
    return t;
}

// FNV-1a depends on byte order, so reordering or adding a mixed field changes every recorded hash.
uint64_t displayHash(const Video& video) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    // The last 1536 of the 65536 bytes are left out, so writes there don't alter the hash.
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) mix(video.memory()[i]);
    for (const Rgb666& c : video.colours()) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
    }
    mix(video.maxScanLine());
    mix(video.mode() == VideoMode::Graphics13h ? 0x13 : 0x03);
    return h;
}

}  // namespace platform
