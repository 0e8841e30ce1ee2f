// platform/video.h — the VGA as the programs see it: 64 KB of video memory, the 256-entry colour
// table (the DAC) of 6-bit components, the CRT controller's maximum-scan-line register and the
// current mode. What is written to the colour table is what the display shows and what is read back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// One DAC entry: red, green, blue, 0..63 each (the DAC keeps only the low 6 bits of a write).
struct Rgb666 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb666&) const = default;
};

using ColourTable = std::array<Rgb666, 256>;

enum class VideoMode { Text, Graphics13h };

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr size_t VideoMemorySize = 65536;

class Video {
public:
    Video();

    // Segment A000h: pixel (x, y) of mode 13h is byte y * 320 + x.
    uint8_t* memory() { return memory_.data(); }
    const uint8_t* memory() const { return memory_.data(); }

    void writeColours(const ColourTable& colours);
    void writeColour(int index, Rgb666 colour);
    const ColourTable& colours() const { return colours_; }

    // 1: every one of the 200 rows is shown; 3: rows 0..99 only, each twice as tall.
    void setMaxScanLine(uint8_t value) { maxScanLine_ = value; }
    uint8_t maxScanLine() const { return maxScanLine_; }
    // Rows of video memory the display shows (each stretched to fill the screen height).
    int visibleRows() const;

    // Setting a mode clears video memory and loads the mode's default colours, as the BIOS does.
    void setMode(VideoMode mode);
    VideoMode mode() const { return mode_; }

    // Counts colour-table writes (each whole-table write once); tests use it to follow fades.
    uint64_t colourWrites() const { return colourWrites_; }

private:
    std::array<uint8_t, VideoMemorySize> memory_{};
    ColourTable colours_{};
    uint8_t maxScanLine_ = 1;
    VideoMode mode_ = VideoMode::Text;
    uint64_t colourWrites_ = 0;
};

// The 256 default colours that mode 13h starts with.
ColourTable defaultColours13h();

// A 64-bit FNV-1a hash of what the display shows: the 64000 bytes of mode 13h, the colour table,
// the maximum-scan-line register and the mode. Golden frames are recorded as these.
uint64_t displayHash(const Video& video);

}  // namespace platform
