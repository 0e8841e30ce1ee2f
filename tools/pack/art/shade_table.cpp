/*
 * Builds the table by giving each palette colour a target for each light level and searching the
 * allowed indices for the nearest entry, while row 0 stays zero and the last row holds one shared
 * index.
 */
#include "tools/pack/art/shade_table.h"

#include <map>

namespace pack::art {

// Row 32 lies 32/64 of the way from black to the colour, row 96 lies 32/63 of the way from the
// colour to bright, and row 127 reaches 63/63.
Rgb shadeTarget(Rgb colour, int row, Rgb bright) {
    if (row <= 0) return {0, 0, 0};
    if (row <= 64) return mix({0, 0, 0}, colour, row, 64);
    return mix(colour, bright, row - 64, 63);
}

Bytes buildShadeTable(const Palette& palette, const ShadeTableOptions& options) {
    Bytes table(ShadeTableSize, 0);
    // Many targets repeat (dark rows, equal palette entries): remember each answer.
    std::map<uint32_t, uint8_t> nearest;
    const auto lookup = [&](Rgb c) {
        const uint32_t key = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        auto it = nearest.find(key);
        if (it != nearest.end()) return it->second;
        const uint8_t index = nearestColour(palette, c, options.searchFirst, options.searchCount);
        nearest.emplace(key, index);
        return index;
    };
    const uint8_t brightIndex = lookup(options.bright);
    for (int row = 1; row < ShadeRows; ++row) {
        for (int c = 0; c < 256; ++c) {
            table[size_t(row) * 256 + size_t(c)] =
                row == ShadeRows - 1 ? brightIndex : lookup(shadeTarget(colourAt(palette, c), row, options.bright));
        }
    }
    return table;  // row 0 stays index 0
}

}  // namespace pack::art
