// Coverage masks and the logo lettering drawn into them: which pixels a shape covers, the chamfer
// distances and bevel light the pictures shade with, the letters' widths, counters and slant.
#include "tools/pack/art/logo_lettering.h"
#include "tools/pack/art/mask.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace pack::art;

// The mask as rows of '#' and '.'.
std::string rows(const Mask& mask) {
    std::string s;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) s += mask.inside(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(ArtMask, ShapesCoverThePixelsWhoseCentresTheyHold) {
    Mask square(7, 5);
    fillPolygon(square, {2, 1, 5, 1, 5, 3, 2, 3});
    EXPECT_EQ(rows(square), ".......\n"
                            "..###..\n"
                            "..###..\n"
                            ".......\n"
                            ".......\n");
    Mask triangle(7, 4);
    fillPolygon(triangle, {0, 0, 7, 0, 0, 4});
    EXPECT_EQ(rows(triangle), "######.\n"
                              "####...\n"
                              "###....\n"
                              "#......\n");
    Mask clipped(4, 3);
    fillPolygon(clipped, {-10, -10, 2, -10, 2, 10, -10, 10});  // mostly beyond the border
    fillPolygon(clipped, {3, 0, 4});                             // fewer than three corners: nothing
    EXPECT_EQ(rows(clipped), "##..\n##..\n##..\n");
    Mask disc(5, 5);
    fillCircle(disc, 2.5, 2.5, 1.6);
    EXPECT_EQ(rows(disc), ".....\n"
                          ".###.\n"
                          ".###.\n"
                          ".###.\n"
                          ".....\n");
}

TEST(ArtMask, ChamferDistancesCountThreeAlongAndFourAcross) {
    Mask mask(7, 7);
    fillPolygon(mask, {1, 1, 6, 1, 6, 6, 1, 6});  // a 5 x 5 square with a one-pixel margin
    const std::vector<int> in = insideDistance(mask), out = outsideDistance(mask);
    auto at = [&](const std::vector<int>& d, int x, int y) { return d[size_t(y) * 7 + size_t(x)]; };
    EXPECT_EQ(at(in, 1, 1), 3);  // an edge pixel: one step to the outside
    EXPECT_EQ(at(in, 3, 1), 3);
    EXPECT_EQ(at(in, 2, 2), 6);
    EXPECT_EQ(at(in, 3, 3), 9);  // the middle: three steps
    EXPECT_EQ(at(in, 0, 0), 0);
    EXPECT_EQ(at(out, 3, 0), 3);
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}}) EXPECT_EQ(at(out, x, y), 4) << x << "," << y;  // diagonal
    EXPECT_EQ(at(out, 3, 3), 0);
    // Beyond the border is outside: a full mask is one step deep at its edges.
    Mask full(3, 3);
    fillPolygon(full, {0, 0, 3, 0, 3, 3, 0, 3});
    const std::vector<int> fullIn = insideDistance(full);
    EXPECT_EQ(fullIn[0], 3);
    EXPECT_EQ(fullIn[4], 6);
}

TEST(ArtMask, BevelIsLitUpLeftShadedDownRightAndFlatInside) {
    Mask mask(20, 20);
    fillPolygon(mask, {2, 2, 18, 2, 18, 18, 2, 18});
    const std::vector<int> d = insideDistance(mask);
    EXPECT_GT(bevelLight(mask, d, 10, 2, 3), 0.5);   // top edge
    EXPECT_GT(bevelLight(mask, d, 2, 10, 3), 0.5);   // left edge
    EXPECT_LT(bevelLight(mask, d, 10, 17, 3), -0.5);  // bottom edge
    EXPECT_LT(bevelLight(mask, d, 17, 10, 3), -0.5);  // right edge
    EXPECT_EQ(bevelLight(mask, d, 10, 10, 3), 0.0);   // the flat face
    EXPECT_EQ(bevelLight(mask, d, 0, 0, 3), 0.0);     // outside
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const double light = bevelLight(mask, d, x, y, 3);
            ASSERT_GE(light, -1.0);
            ASSERT_LE(light, 1.0);
        }
}

// The columns of a mask that hold ink: first and last, -1 when none.
std::pair<int, int> inkColumns(const Mask& mask, int fromRow = 0, int toRow = -1) {
    if (toRow < 0) toRow = mask.height - 1;
    int first = -1, last = -1;
    for (int x = 0; x < mask.width; ++x)
        for (int y = fromRow; y <= toRow; ++y)
            if (mask.inside(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST(ArtLogoLettering, WidthIsTheInkDrawn) {
    struct Case { const char* text; int cell, spacing; };
    const Case cases[] = {{"NORVA", 6, 6}, {"KALMORA", 4, 4}, {"- 1995 -", 3, 4}, {"PRESENTS", 2, 3}};
    for (const Case& c : cases) {
        Mask mask(400, 60);
        drawLogoText(mask, c.text, 10, 5, c.cell, c.spacing);
        const auto [first, last] = inkColumns(mask);
        EXPECT_EQ(first, 10) << c.text;
        EXPECT_NEAR(last + 1 - first, logoTextWidth(c.text, c.cell, c.spacing), 1) << c.text;
    }
    // Letters it does not have take no room.
    EXPECT_EQ(logoTextWidth("N#O", 5, 5), logoTextWidth("NO", 5, 5));
    EXPECT_EQ(logoTextWidth("", 5, 5), 0);
}

TEST(ArtLogoLettering, CountersStayOpenAndSlantLeansRight) {
    Mask o(40, 40);
    drawLogoText(o, "O", 0, 0, 5, 0);
    EXPECT_TRUE(o.inside(2, 17));    // the left stroke
    EXPECT_FALSE(o.inside(15, 17));  // the counter
    EXPECT_TRUE(o.inside(27, 17));   // the right stroke
    Mask upright(80, 40), slanted(80, 40);
    drawLogoText(upright, "L", 0, 0, 5, 0);
    drawLogoText(slanted, "L", 0, 0, 5, 0, 0.2);
    EXPECT_EQ(inkColumns(slanted, 34, 34).first, inkColumns(upright, 34, 34).first);  // the baseline stays
    EXPECT_EQ(inkColumns(slanted, 0, 0).first, inkColumns(upright, 0, 0).first + 7);   // the top moves 35 x 0.2
}

}  // namespace
