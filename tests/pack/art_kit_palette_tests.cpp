/*
 * Checks how palettes are filled, how the nearest colour is searched for, and the shade table that
 * maps a row and a colour index to a palette index. The ramps that the first test checks supply
 * the table's palette, and nearestColour supplies its expected entries, so a failure in either can
 * show up in the table test as well.
 */
#include "tools/pack/art/palette.h"
#include "tools/pack/art/shade_table.h"

#include <gtest/gtest.h>

namespace {

using namespace pack::art;
using pack::Bytes;

TEST(ArtPalette, RampsAndGradients) {
    Palette p{};
    // The arguments are a first index and a count: 64 entries from 64 end at 127, which takes the
    // end colour exactly.
    setRamp(p, 64, 64, {0, 0, 0}, {252, 126, 63});
    EXPECT_EQ(colourAt(p, 64), (Rgb{0, 0, 0}));
    EXPECT_EQ(colourAt(p, 127), (Rgb{252, 126, 63}));
    for (int i = 65; i < 128; ++i) ASSERT_GE(colourAt(p, i).r, colourAt(p, i - 1).r);
    EXPECT_EQ(colourAt(p, 63), (Rgb{0, 0, 0}));  // untouched outside the range
    EXPECT_EQ(colourAt(p, 128), (Rgb{0, 0, 0}));

    const Rgb stops[] = {{0, 0, 0}, {0, 0, 200}, {255, 255, 255}};
    // Stops without positions are spread evenly: over 101 entries they land on 0, 50 and 100, so
    // entry 25 is halfway between the first two.
    setGradient(p, 0, 101, stops);
    EXPECT_EQ(colourAt(p, 0), stops[0]);
    EXPECT_EQ(colourAt(p, 50), stops[1]);
    EXPECT_EQ(colourAt(p, 100), stops[2]);
    EXPECT_EQ(colourAt(p, 25), (Rgb{0, 0, 100}));

    // Positions are thousandths of the range: entry i of 5 sits at i * 250, so entry 1 meets the
    // second stop.
    const GradientStop placed[] = {{0, {10, 10, 10}}, {250, {110, 10, 10}}, {1000, {110, 10, 250}}};
    setGradient(p, 0, 5, placed);
    EXPECT_EQ(colourAt(p, 0), (Rgb{10, 10, 10}));
    EXPECT_EQ(colourAt(p, 1), (Rgb{110, 10, 10}));
    EXPECT_EQ(colourAt(p, 4), (Rgb{110, 10, 250}));
}

TEST(ArtPalette, NearestColour) {
    Palette p{};
    for (int i = 0; i < 256; ++i) setColour(p, i, {uint8_t(i), 0, 0});
    setColour(p, 200, {0, 255, 0});
    EXPECT_EQ(nearestColour(p, {100, 0, 0}), 100);
    EXPECT_EQ(nearestColour(p, {10, 250, 0}), 200);
    // This searches the 50 entries 150..199, where 150 has the red closest to 100.
    EXPECT_EQ(nearestColour(p, {100, 0, 0}, 150, 50), 150);  // only within the range
    setColour(p, 30, {100, 0, 0});
    EXPECT_EQ(nearestColour(p, {100, 0, 0}), 30);  // the lowest index on ties
}

TEST(ArtShadeTable, RowsFromBlackThroughTheColoursToBright) {
    Palette p{};
    setRamp(p, 0, 128, {0, 0, 0}, {255, 200, 120});
    setRamp(p, 128, 128, {0, 0, 40}, {140, 180, 255});
    const Bytes table = buildShadeTable(p, {{255, 255, 230}, 0, 256});
    // 128 rows of 256 entries, indexed as row * 256 + colour.
    ASSERT_EQ(table.size(), 32768u);
    const uint8_t bright = nearestColour(p, {255, 255, 230});
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(table[size_t(c)], 0) << c;
        ASSERT_EQ(table[127 * 256 + size_t(c)], bright) << c;
        // Row 64 is compared by colour, not index, because equal colours may share the lowest
        // index.
        ASSERT_EQ(colourAt(p, table[64 * 256 + size_t(c)]), colourAt(p, c)) << c;
    }
    // Every entry is the nearest colour to its target (spot rows).
    for (int row : {1, 17, 40, 63, 65, 90, 126})
        for (int c = 0; c < 256; c += 5)
            ASSERT_EQ(table[size_t(row) * 256 + size_t(c)], nearestColour(p, shadeTarget(colourAt(p, c), row, {255, 255, 230})))
                << row << " " << c;
    // Brightness rises along a column.
    for (int row = 1; row < 128; ++row) {
        const Rgb a = colourAt(p, table[size_t(row - 1) * 256 + 100]), b = colourAt(p, table[size_t(row) * 256 + 100]);
        // The slack of 40, on a weighted sum of at most 2295, allows for a nearest palette colour
        // slightly darker than the previous row's.
        ASSERT_GE(b.r * 2 + b.g * 4 + b.b * 3 + 40, a.r * 2 + a.g * 4 + a.b * 3) << row;
    }
    // A restricted search keeps every entry in its range (road texels under the planet palette).
    const Bytes restricted = buildShadeTable(p, {{255, 255, 255}, 0, 128});
    // Starting at 256 leaves out row 0.
    for (size_t i = 256; i < restricted.size(); ++i) ASSERT_LT(restricted[i], 128) << i;
}

}  // namespace
