// Shade tables (".pal" resources): 128 light levels x 256 texture colours, one byte each, row s
// column c = the palette index to draw for colour c at light level s. Row 0 maps everything to
// index 0 (black), rows 1..64 darken each colour in proportion (row 64 is the colour itself, as
// near as the palette has it), rows 65..127 blend it towards one bright colour, which row 127
// shows for every column. Every entry is the nearest palette colour to its target.
#pragma once

#include <cstdint>

#include "tools/pack/art/palette.h"
#include "tools/pack/registry.h"

namespace pack::art {

inline constexpr int ShadeRows = 128;
inline constexpr size_t ShadeTableSize = 128 * 256;

struct ShadeTableOptions {
    Rgb bright{255, 255, 255};  // the colour of row 127
    int searchFirst = 0;        // the palette indices entries may use
    int searchCount = 256;
};

// The colour row `row` aims at for colour `colour`.
Rgb shadeTarget(Rgb colour, int row, Rgb bright);

Bytes buildShadeTable(const Palette& palette, const ShadeTableOptions& options = {});

}  // namespace pack::art
