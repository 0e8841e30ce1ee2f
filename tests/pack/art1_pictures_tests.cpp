// Part one's pictures and tables: exact sizes, well-formed pictures of the right dimensions, and
// the properties the scenes rely on (black strip edges, lens-map conventions, melt rows, ramps,
// tiling, shade rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "resources/size_tables.h"
#include "scenes1/marble_melt.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/emblem.h"
#include "tools/pack/art/part1/pictures.h"
#include "tools/pack/registry.h"

namespace {

using pack::Bytes;
using pack::art::Image;

Bytes make(int index) {
    const pack::ResourceMaker maker = pack::findResourceMaker(pack::PackId::PartOne, index);
    if (!maker) {
        ADD_FAILURE() << "no maker for part one resource " << index;
        return {};
    }
    return maker();
}

Image picture(int index) { return pack::art::decodeFgd(make(index)); }

int luminance(const Image& image, int index) {
    return 2 * image.palette[size_t(index) * 3] + 4 * image.palette[size_t(index) * 3 + 1] + image.palette[size_t(index) * 3 + 2];
}

// Brightness never falls along each ramp [first, first + count).
void expectRampsRise(const Image& image, int first, int count, int ramps, const std::string& what) {
    for (int r = 0; r < ramps; ++r)
        for (int i = first + r * count + 1; i < first + (r + 1) * count; ++i)
            EXPECT_GE(luminance(image, i), luminance(image, i - 1)) << what << " ramp " << r << " at index " << i;
}

TEST(Art1Resources, EveryPictureHasItsSizeAndDimensionsAndEndsAfterItsLastRun) {
    struct Case {
        int index;
        int width, height;
    };
    const Case cases[] = {{1, 256, 256},  {3, 1024, 50}, {4, 1024, 50}, {5, 1024, 50},  {6, 1024, 50},
                          {7, 256, 256},  {8, 320, 200}, {9, 320, 200}, {12, 320, 200}, {18, 64, 54},
                          {19, 64, 54},   {20, 64, 54},  {21, 320, 200}, {22, 256, 256}, {28, 320, 200}};
    const auto table = resources::sizeTable(resources::ProgramId::PartOne);
    for (const Case& c : cases) {
        const Bytes bytes = make(c.index);
        EXPECT_EQ(bytes.size(), size_t(table[size_t(c.index)].size)) << table[size_t(c.index)].name;
        const std::optional<std::string> problem = pack::art::checkFgd(bytes, c.width, c.height);
        EXPECT_FALSE(problem.has_value()) << table[size_t(c.index)].name << ": " << problem.value_or("");
    }
    EXPECT_EQ(make(23).size(), 32768u);
}

TEST(Art1Resources, CloudTextureIsBlankUnderASkyRampFromDeepBlueToWhite) {
    const Image clouds = picture(1);
    EXPECT_TRUE(std::all_of(clouds.pixels.begin(), clouds.pixels.end(), [](uint8_t p) { return p == 0; }));
    expectRampsRise(clouds, 2, 249, 1, "sky");
    EXPECT_GT(clouds.palette[2 * 3 + 2], 2 * clouds.palette[2 * 3]) << "the low end is blue";
    EXPECT_EQ(luminance(clouds, 250), 7 * 255) << "the high end is white";
}

TEST(Art1Resources, OpeningStripsShareOnePaletteAndHaveBlackOuterColumns) {
    const Image first = picture(3);
    for (int index = 3; index <= 6; ++index) {
        const Image strip = picture(index);
        EXPECT_EQ(strip.palette, first.palette) << "strip " << index - 2;
        for (int y = 0; y < 50; ++y)
            for (int x : {0, 11, 23, 1000, 1012, 1023}) ASSERT_EQ(strip.at(x, y), 0) << "strip " << index - 2 << " at " << x << "," << y;
        // The picture itself starts right after the black margin.
        int drawn = 0;
        for (int y = 0; y < 50; ++y) drawn += strip.at(24, y) != 0;
        EXPECT_GT(drawn, 40) << "strip " << index - 2;
    }
    // The four strips are one picture: no seam between strip 2's last row and strip 3's first.
    const Image upper = picture(4), lower = picture(5);
    int jumps = 0;
    for (int x = 24; x < 1000; ++x) jumps += std::abs(luminance(upper, upper.at(x, 49)) - luminance(lower, lower.at(x, 0))) > 400;
    EXPECT_LT(jumps, 40);
}

TEST(Art1Resources, LensMapsKeepTheirByteConventions) {
    const Image vertical = picture(18), horizontal = picture(19), brightness = picture(20);
    int inside = 0;
    for (int i = 0; i < 54; ++i)
        for (int j = 0; j < 64; ++j) {
            const double dx = j - 31.5, dy = i - 26.5;
            const bool inBall = dx * dx + dy * dy < 24.0 * 24.0, outBall = dx * dx + dy * dy > 28.0 * 28.0;
            const uint8_t h = horizontal.at(j, i);
            // The scene turns every byte into (b >> 1) + C0h: 3Fh (from FEh/FFh) marks outside.
            const uint8_t rewritten = static_cast<uint8_t>((h >> 1) + 0xC0);
            if (outBall) {
                EXPECT_EQ(h, 0xFE) << j << "," << i;
            }
            if (inBall) {
                ++inside;
                EXPECT_NE(rewritten, 0x3F) << j << "," << i;
                EXPECT_EQ(h % 2, 0);
                EXPECT_EQ(vertical.at(j, i) % 2, 0);
                // Offsets stay small enough to sample near the ball: columns within 64 of its middle,
                // rows within a ball's height (the rim gathers light from furthest round).
                const int column = static_cast<int8_t>(rewritten), row = static_cast<int8_t>((vertical.at(j, i) >> 1) + 0xC0);
                EXPECT_LE(std::abs(j + column - 32), 64);
                EXPECT_LE(std::abs(row), 54);
                EXPECT_LE(brightness.at(j, i) >> 1, 20) << "a soft highlight only";
            }
            if (h == 0xFE || h == 0xFF) {
                EXPECT_FALSE(inBall);
            }
        }
    EXPECT_GT(inside, 1500);
    // The glass turns the picture upside down: the top of the ball samples below its middle.
    EXPECT_GT(static_cast<int8_t>((vertical.at(32, 5) >> 1) + 0xC0), 0);
    EXPECT_LT(static_cast<int8_t>((vertical.at(32, 48) >> 1) + 0xC0), 0);
}

TEST(Art1Resources, MarbleAndMeltShareTheFourRampPaletteAndMeltOnlyInsideRows) {
    const Image marble = picture(8), melt = picture(9);
    EXPECT_EQ(marble.palette, melt.palette);
    expectRampsRise(marble, 0, 64, 4, "marble palette");
    EXPECT_TRUE(std::all_of(marble.pixels.begin(), marble.pixels.end(), [](uint8_t p) { return p < 64; })) << "grey ramp only";
    int melting = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t v = melt.at(x, y);
            const bool melts = v != 0 && v != 63;
            if (y == 0 || y == 199) {
                ASSERT_FALSE(melts) << "row " << y << " column " << x;
            }
            // Melting pixels are averaged as indices, so they stay on the grey ramp.
            if (melts) {
                EXPECT_LT(v, 64);
            }
            melting += melts;
        }
    EXPECT_GT(melting, 20000);
}

// The melt runs the scene's own twenty passes over the two pictures. It starts from the picture
// just faded in, so no pixel jumps when the first pass shows; the passes visibly change the melting
// pixels; and the last pass, the donuts' backdrop for their whole scene, is not dark.
TEST(Art1Resources, MeltStartsFromTheBasePictureAndLeavesABrightBackdrop) {
    const Image base = picture(8), meltPicture = picture(9);
    std::vector<uint8_t> melt(65536, 0), mask(65536, 0), frame(64000, 0), firstPass;
    std::copy(meltPicture.pixels.begin(), meltPicture.pixels.end(), melt.begin());
    std::copy(meltPicture.pixels.begin(), meltPicture.pixels.end(), mask.begin());
    int melting = 0;
    for (size_t i = 0; i < 64000; ++i) {
        if (!scenes1::meltsAt(mask[i])) continue;
        ++melting;
        ASSERT_EQ(melt[i], base.pixels[i]) << "the melt picture differs from the base at " << i % 320 << "," << i / 320;
    }
    for (int pass = 0; pass < scenes1::MeltPasses; ++pass) {
        scenes1::meltPass(frame.data(), base.pixels.data(), melt.data(), mask.data());
        if (pass == 0) firstPass = frame;
    }
    long change = 0;
    for (size_t i = 0; i < 64000; ++i) change += std::abs(int(frame[i]) - int(firstPass[i]));
    EXPECT_GE(change / melting, 4) << "mean change of a melting pixel over the passes";
    // Behind the donuts the middle of the picture keeps strong contrast: its brightest tenth near
    // white, its darkest tenth near black.
    std::vector<int> middle;
    for (int y = 40; y < 160; ++y)
        for (int x = 20; x < 300; ++x) middle.push_back(luminance(base, frame[size_t(y) * 320 + size_t(x)]));
    std::sort(middle.begin(), middle.end());
    EXPECT_GE(middle[middle.size() * 9 / 10], 7 * 190) << "the brightest tenth";
    EXPECT_LE(middle[middle.size() / 10], 7 * 50) << "the darkest tenth";
}

TEST(Art1Resources, PalettesAreRampsWhereTheScenesShadeThem) {
    const Image title = picture(12);
    expectRampsRise(title, 0, 128, 2, "title");
    // Headroom: lenses add up to 20 steps and the wipe darkens in steps of 4 inside each ramp.
    for (uint8_t p : title.pixels) ASSERT_TRUE((p >= 4 && p <= 107) || (p >= 208 && p <= 235)) << int(p);
    expectRampsRise(picture(21), 0, 64, 4, "helicopter landscape");
    const Image tunnel = picture(22);
    expectRampsRise(tunnel, 1, 40, 4, "tunnel texture");
    expectRampsRise(tunnel, 161, 31, 1, "tunnel texture violet");
}

// Average brightness step between neighbouring columns x and x + 1 (wrapping at 256).
double columnStep(const Image& image, int x) {
    long sum = 0;
    for (int y = 0; y < image.height; ++y)
        sum += std::abs(luminance(image, image.at(x, y)) - luminance(image, image.at((x + 1) % image.width, y)));
    return static_cast<double>(sum) / image.height;
}
double rowStep(const Image& image, int y) {
    long sum = 0;
    for (int x = 0; x < image.width; ++x)
        sum += std::abs(luminance(image, image.at(x, y)) - luminance(image, image.at(x, (y + 1) % image.height)));
    return static_cast<double>(sum) / image.width;
}

TEST(Art1Resources, WrappedTexturesTileWithoutASeam) {
    for (int index : {7, 22}) {
        const Image texture = picture(index);
        // A texture that does not tile shows its seam as the largest step of all.
        double largestColumn = 0, largestRow = 0;
        for (int k = 0; k < 255; ++k) {
            largestColumn = std::max(largestColumn, columnStep(texture, k));
            largestRow = std::max(largestRow, rowStep(texture, k));
        }
        EXPECT_LE(columnStep(texture, 255), largestColumn) << "resource " << index;
        EXPECT_LE(rowStep(texture, 255), largestRow) << "resource " << index;
    }
}

// The twirl stretches the texture along spirals: thin bands smear, large shapes of strong contrast
// keep reading. So few strong edges between neighbours, and a wide spread of brightness.
TEST(Art1Resources, VividTextureIsLargeShapesOfHighContrast) {
    const Image vivid = picture(7);
    std::vector<int> light;
    long strongEdges = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int here = luminance(vivid, vivid.at(x, y)) / 7, right = luminance(vivid, vivid.at((x + 1) % 256, y)) / 7;
            strongEdges += std::abs(here - right) > 64;
            light.push_back(here);
        }
    std::sort(light.begin(), light.end());
    EXPECT_LE(strongEdges * 40, 65536) << "strong edges: " << strongEdges;
    EXPECT_GE(light[light.size() * 9 / 10] - light[light.size() / 10], 150) << "brightness spread";
}

TEST(Art1Resources, TunnelTextureAvoidsTwoByteValuesAndItsShadeTableDarkensToBlack) {
    const Image texture = picture(22);
    const long high = std::count_if(texture.pixels.begin(), texture.pixels.end(), [](uint8_t p) { return p >= 0xC0; });
    EXPECT_LT(high, 200);
    const Bytes shade = make(23);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(shade[size_t(c)], 0) << "row 0";
        EXPECT_EQ(shade[127 * 256 + size_t(c)], shade[127 * 256]) << "row 127 is one colour";
        // Row 64 shows the colour itself as near as the palette has it.
        EXPECT_LE(std::abs(luminance(texture, shade[64 * 256 + size_t(c)]) - luminance(texture, c)), 7 * 6) << c;
    }
    EXPECT_EQ(luminance(texture, shade[127 * 256]), 7 * 255);
    // The scene draws its far joints with rows 0..64: they must brighten steadily with the row.
    for (int c : {10, 40, 63, 90, 127, 150, 180}) {
        for (int s = 8; s <= 64; s += 8)
            EXPECT_GE(luminance(texture, shade[size_t(s) * 256 + size_t(c)]) + 8,
                      luminance(texture, shade[size_t(s - 8) * 256 + size_t(c)])) << "colour " << c << " row " << s;
    }
}

// The textured rings show the wall in five bands of rows (one per pair of joints), each
// quadrilateral 86 columns of one: columns 0-85 or 128-213, or, in the half that reads the texture
// turned, 170-255 or 42-127. The wall reads as rings when the band edges are ring lines, the
// quadrilaterals' edge columns are seams in every band, and each band has colours of its own.
TEST(Art1Resources, TunnelWallFollowsTheRingsJointsAndQuadrilaterals) {
    const Image wall = picture(22);
    for (int y : {0, 50, 51, 101, 102, 152, 153, 203, 204, 255})
        for (int x = 0; x < 256; ++x) ASSERT_EQ(wall.at(x, y), 0) << "ring line at row " << y << " column " << x;
    struct Edge {
        int column, inward;  // a quadrilateral's edge column and the direction into it
    };
    const Edge edges[] = {{0, 1}, {85, -1}, {128, 1}, {213, -1}, {170, 1}, {255, -1}, {42, 1}, {127, -1}};
    std::array<std::array<long, 3>, 5> mean{};
    for (int band = 0; band < 5; ++band) {
        const int first = band * 51 + 1, last = band == 4 ? 254 : band * 51 + 49;
        for (const Edge& e : edges) {
            int seams = 0;
            for (int y = first; y <= last; ++y)
                seams += luminance(wall, wall.at(e.column, y)) < luminance(wall, wall.at(e.column + 4 * e.inward, y));
            EXPECT_GE(seams * 4, (last - first + 1) * 3) << "band " << band << " column " << e.column;
        }
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 3; ++c) mean[size_t(band)][size_t(c)] += wall.palette[size_t(wall.at(x, y)) * 3 + size_t(c)];
        for (long& c : mean[size_t(band)]) c /= long(last - first + 1) * 256;
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            long distance = 0;
            for (int c = 0; c < 3; ++c) distance += std::abs(mean[size_t(a)][size_t(c)] - mean[size_t(b)][size_t(c)]);
            EXPECT_GE(distance, 30) << "bands " << a << " and " << b << " look alike";
        }
}

TEST(Art1Emblem, DrawsWithinItsRadiusAndWrapsForTiles) {
    Image tile(256, 256);
    pack::art::part1::applyNorvaEmblemPalette(tile);
    std::fill(tile.pixels.begin(), tile.pixels.end(), uint8_t{7});
    pack::art::part1::drawNorvaEmblem(tile, 0, 0, 60, true);
    // Centred on the corner, the emblem shows in all four corners of the tile.
    for (auto [x, y] : {std::pair{2, 2}, {253, 2}, {2, 253}, {253, 253}}) EXPECT_NE(tile.at(x, y), 7) << x << "," << y;
    // Nothing beyond the radius.
    EXPECT_EQ(tile.at(128, 128), 7);
    EXPECT_EQ(tile.at(64, 0), 7);
    // The closing picture uses the emblem's palette.
    Image reference(1, 1);
    pack::art::part1::applyNorvaEmblemPalette(reference);
    EXPECT_EQ(picture(28).palette, reference.palette);
}

}  // namespace
