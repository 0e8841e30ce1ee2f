// Part two's stroke lettering: the width of a text in dot columns, and the distance field around
// the strokes (where the dots lie, which neighbours are joined, the slant, the cap).
#include "tools/pack/art/part2/stroke_lettering.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace pack::art::part2;

TEST(Art2StrokeLettering, WidthRunsFromTheFirstToTheLastDotColumn) {
    struct Case { const char* text; int pitch, width; };
    const Case cases[] = {{"I", 16, 2},   {"I", 32, 4},  {"II", 16, 6}, {"ii", 16, 6},
                          {"M", 16, 4},   {"I I", 16, 10}, {"", 16, 0}, {"KALMORA", 7 * 16, 280}};
    for (const Case& c : cases) EXPECT_EQ(strokeTextWidth(c.text, c.pitch), c.width) << '"' << c.text << '"';
}

TEST(Art2StrokeLettering, DistanceFieldJoinsNeighbouringDotsOnly) {
    constexpr int W = 40, H = 40;
    constexpr int32_t Cap = 100;
    const StrokeLayout layout{.x = 10, .y = 10, .pitch = 32};
    auto at = [](const std::vector<int32_t>& d, int x, int y) { return d[size_t(y) * W + size_t(x)]; };
    // '.' is one dot at row 6: (10, 10 + 12) pixels, seen from pixel centres half a pixel away.
    const std::vector<int32_t> dot = strokeDistance(W, H, ".", layout, Cap);
    EXPECT_EQ(at(dot, 10, 22), 11);  // sqrt(8^2 + 8^2)
    EXPECT_EQ(at(dot, 11, 22), 25);  // sqrt(24^2 + 8^2)
    EXPECT_EQ(at(dot, 30, 5), Cap);
    for (int32_t v : dot) ASSERT_LE(v, Cap);
    // '!' runs down rows 0-4: between two of its dots the stroke passes half a pixel away. ':' has
    // lone dots at rows 2 and 5, and nothing between them.
    EXPECT_EQ(at(strokeDistance(W, H, "!", layout, Cap), 10, 11), 8);
    EXPECT_EQ(at(strokeDistance(W, H, ":", layout, Cap), 10, 17), 40);
}

TEST(Art2StrokeLettering, SlantShiftsEachRowAboveTheBaseline) {
    constexpr int W = 60, H = 40;
    // The first column on pixel row `row` nearest to a stroke of the text drawn at (10, 10), one
    // pixel per dot.
    auto nearestColumn = [](std::string_view text, int row, int slant) {
        const std::vector<int32_t> d = strokeDistance(W, H, text, {.x = 10, .y = 10, .pitch = 16, .slant = slant}, 64);
        int best = 0;
        for (int x = 1; x < W; ++x)
            if (d[size_t(row) * W + size_t(x)] < d[size_t(row) * W + size_t(best)]) best = x;
        return best;
    };
    // '-' lies on dot row 3, three rows above the baseline: a slant of 16 moves it 3 pixels.
    EXPECT_EQ(nearestColumn("-", 13, 0), 10);
    EXPECT_EQ(nearestColumn("-", 13, 16), 13);
    // The foot of 'L' is the baseline (dot row 6): it stays.
    EXPECT_EQ(nearestColumn("L", 16, 0), 10);
    EXPECT_EQ(nearestColumn("L", 16, 16), 10);
}

}  // namespace
