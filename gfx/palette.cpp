/*
 * Turns palettes of 8-bit components into the 6-bit values the DAC takes and writes them to the
 * display, once or repeatedly at changing levels for a fade. Every colour change ends in writeDac,
 * which waits for a retrace first, so a fade blocks its caller and its step count sets its length
 * in refreshes. The shade table is separate: a block held in the program variables from load to
 * free.
 */
#include "gfx/palette.h"

#include <array>

#include "gfx/framebuffer.h"
#include "gfx/gfx_vars.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"

namespace gfx {
namespace {

using Dac = std::array<uint8_t, 768>;

// Builds one DAC write from the palette: component c becomes f(c) >> 2.
template <typename F>
void writeMapped(const uint8_t* palette, F f) {
    Dac dac{};
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(f(int32_t(palette[i])) >> 2);
    writeDac(dac.data());
}

}  // namespace

void writeDac(const uint8_t* dacValues) {
    waitRetrace();
    platform::ColourTable colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {dacValues[3 * i], dacValues[3 * i + 1], dacValues[3 * i + 2]};
    }
    show::machine().video().writeColours(colours);
}

void setPalette(const uint8_t* palette) {
    writeMapped(palette, [](int32_t c) { return c; });
}

void setPaletteBlack() {
    const Dac black{};
    writeDac(black.data());
}

// Scales each component by level / max: 200 at level 32 of 64 gives 100, written as 25. The test
// against max comes first, so a positive level with max 0 shows the full palette, not black.
void setPaletteLevel(const uint8_t* palette, int16_t level, int16_t max) {
    if (level > max) {
        setPalette(palette);
        return;
    }
    const int32_t l = level < 0 ? 0 : level;
    if (max <= 0) {  // no scale to divide by: level 0 of nothing is black
        setPaletteBlack();
        return;
    }
    writeMapped(palette, [&](int32_t c) { return c * l / max; });
}

// Makes steps + 1 writes, from black at i = 0 to the exact palette at i = steps.
void fadeIn(const uint8_t* palette, int16_t steps) {
    for (int32_t i = 0; i <= steps; ++i) writeMapped(palette, [&](int32_t c) { return c * i / steps; });
}

void fadeOut(const uint8_t* palette, int16_t steps) {
    for (int32_t k = steps; k >= 0; --k) {
        // 16-bit signed products, as the original loop; steps stay at most 128 so nothing overflows.
        writeMapped(palette, [&](int32_t c) { return int32_t(int16_t(c * k)) / steps; });
    }
}

// Mixes palette and white with weights k and steps - k: over 4 steps a component of 100 goes 100,
// 138, 177, 216, then full white.
void fadeToWhite(const uint8_t* palette, int16_t steps) {
    for (int32_t k = steps; k >= 1; --k) {
        const int32_t w = (steps - k) * 255;
        writeMapped(palette, [&](int32_t c) { return (c * k + w) / steps; });
    }
    Dac white{};
    white.fill(63);
    writeDac(white.data());
}

void fadeFromWhite(const uint8_t* palette, int16_t steps) {
    for (int32_t a = 0; a < steps; ++a) {
        const int32_t w = (steps - a) * 255;
        writeMapped(palette, [&](int32_t c) { return (c * a + w) / steps; });
    }
    // Part two's copy of the fade ends on the exact palette; part one's callers set it themselves.
    if (show::isPartTwo()) setPalette(palette);
}

void fadeScreenOut(int16_t steps) {
    waitRetrace();
    const platform::ColourTable& colours = show::machine().video().colours();
    // The shift left undoes the one in writeMapped, so the fade starts from the colours on screen:
    // 63 becomes 252 and is written as 63 again.
    std::array<uint8_t, 768> palette{};
    for (size_t i = 0; i < colours.size(); ++i) {
        palette[3 * i] = static_cast<uint8_t>(colours[i].r << 2);
        palette[3 * i + 1] = static_cast<uint8_t>(colours[i].g << 2);
        palette[3 * i + 2] = static_cast<uint8_t>(colours[i].b << 2);
    }
    fadeOut(palette.data(), steps);
}

void loadShadeTable(std::string_view name, int16_t index) {
    show::ProgramVars& p = show::program();
    // A table still loaded ends the program, so freeShadeTable has to run between two loads; it
    // nulls the pointer tested here.
    if (p.ShadeTable) show::fatalError(show::MsgInternalError);
    p.ShadeTable = show::allocBlock(ShadeTableBytes);
    if (!p.ShadeTable) show::fatalError(show::MsgCantAllocMemory);
    resources::ResourceStreamPtr stream = resources::openResource(name, index);
    if (!stream) show::fatalError(show::MsgInternalError);
    for (int i = 0; i < 32768; ++i) p.ShadeTable[i] = static_cast<uint8_t>(stream->readByte());
}

void freeShadeTable() {
    show::ProgramVars& p = show::program();
    show::freeBlock(p.ShadeTable);
    p.ShadeTable = nullptr;
}

}  // namespace gfx
