// Every resource part two's art makes: its exact size-table length, a picture that decodes to
// exactly its dimensions and ends after its last run, and what each scene relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "resources/size_tables.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/face_art.h"
#include "tools/pack/registry.h"

namespace {

using pack::Bytes;
using pack::art::Image;

// A missing maker gives empty bytes, so a test fails on the size instead of calling an empty
// function.
Bytes make(int index) {
    const auto maker = pack::findResourceMaker(pack::PackId::PartTwo, index);
    return maker ? maker() : Bytes{};
}

Image picture(int index) { return pack::art::decodeFgd(make(index)); }

// The size the program's own table gives for the slot, which each resource has to match to the
// byte.
int32_t slotSize(int index) {
    return resources::sizeTable(resources::ProgramId::PartTwo)[size_t(index)].size;
}

struct PictureSlot {
    int index;
    uint16_t width, height;
};
constexpr PictureSlot Pictures[] = {
    {2, 256, 256},  {3, 256, 256},  {4, 320, 200},  {6, 256, 256},  {7, 256, 256},  {9, 96, 110},
    {10, 256, 256}, {11, 92, 117},  {12, 102, 116}, {13, 120, 125}, {14, 256, 256}, {16, 320, 200},
    {17, 320, 200}, {19, 320, 200}, {21, 320, 200}, {22, 320, 200}, {23, 320, 200}, {25, 320, 200},
    {26, 256, 256}, {28, 256, 256}, {29, 256, 256},
};

TEST(Art2Resources, PicturesFillTheirSlotsExactly) {
    for (const PictureSlot& p : Pictures) {
        SCOPED_TRACE(p.index);
        const Bytes bytes = make(p.index);
        // Stops at the first wrong size, since the checks after it would add only noise. checkFgd
        // returns nothing when the stream is well formed and has the given dimensions.
        ASSERT_EQ(bytes.size(), size_t(slotSize(p.index)));
        EXPECT_EQ(pack::art::checkFgd(bytes, p.width, p.height), std::nullopt);
        EXPECT_EQ(make(p.index), bytes) << "the same bytes on every call";
    }
}

TEST(Art2Resources, DataTablesFillTheirSlots) {
    // These slots hold raw tables without a picture header, so only their length is checked here;
    // their contents have tests of their own below.
    for (const int index : {18, 20, 27}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(make(index).size(), size_t(slotSize(index)));
    }
}

// Weights of 2, 4 and 3 add up to 9, so white is exactly 9 * 255 and the tests can compare
// integers without rounding.
int brightness(const Image& image, int index) {
    return image.palette[size_t(index) * 3] * 2 + image.palette[size_t(index) * 3 + 1] * 4 +
           image.palette[size_t(index) * 3 + 2] * 3;
}

std::set<uint8_t> coloursUsed(const Image& image) { return {image.pixels.begin(), image.pixels.end()}; }

TEST(Art2Resources, WomanPicturesShareTheBlackToWhiteRamp) {
    const Image oobw = picture(2);
    EXPECT_EQ(coloursUsed(oobw), (std::set<uint8_t>{0, 255}));
    EXPECT_EQ(brightness(oobw, 0), 0);
    EXPECT_EQ(brightness(oobw, 255), 9 * 255);
    for (int i = 1; i < 256; ++i) EXPECT_GE(brightness(oobw, i), brightness(oobw, i - 1)) << i;
    EXPECT_GT(int(oobw.palette[40 * 3 + 2]), int(oobw.palette[40 * 3])) << "dark blue on the way up";
    EXPECT_EQ(picture(3).palette, oobw.palette);
    EXPECT_EQ(picture(4).palette, oobw.palette);
    // The smooth highlight: every step of the ramp between its rim and white, the rim brighter
    // than the backdrop's brightest dots, so her edges never sink into them.
    const std::set<uint8_t> highlight = coloursUsed(picture(3));
    EXPECT_EQ(*highlight.rbegin(), 255);
    EXPECT_EQ(highlight.size(), size_t(256 - *highlight.begin())) << "no step left out";
    EXPECT_GT(*highlight.begin(), *coloursUsed(picture(4)).rbegin());
}

TEST(Art2Resources, PicturesDrawnInAnotherPicturesPalette) {
    struct Case { int index, paletteOf; };
    for (const Case c : {Case{7, 6}, Case{9, 10}, Case{11, 10}, Case{12, 10}, Case{13, 10}, Case{21, 17},
                         Case{22, 17}, Case{23, 17}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(picture(c.index).palette, picture(c.paletteOf).palette);
    }
}

TEST(Art2Resources, RoadTexelsAndShadeTableStayInThePlanetPalette) {
    const Image road = picture(26);
    // The set is ordered, so its last element is the highest index in use.
    EXPECT_LT(*coloursUsed(road).rbegin(), 128);
    const Image froad = picture(16);
    const Bytes shades = make(27);
    // The table has one row of 256 entries for each shade level: entry row * 256 + colour is the
    // index to draw instead.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(shades[size_t(c)], 0) << "row 0 is black";
        EXPECT_EQ(shades[127 * 256 + size_t(c)], shades[127 * 256]) << "row 127 is one colour";
    }
    EXPECT_EQ(brightness(froad, shades[127 * 256]), 9 * 255);
    // Row 64 keeps the road's colours; lower rows darken them.
    for (const uint8_t texel : coloursUsed(road)) {
        SCOPED_TRACE(int(texel));
        EXPECT_EQ(shades[64 * 256 + texel], texel);
        // Brightness is compared through the planet picture's palette, because the table's results
        // are indices into it.
        EXPECT_LE(brightness(froad, shades[32 * 256 + texel]), brightness(froad, texel));
    }
}

TEST(Art2Resources, SeaHeightsAndPalette) {
    const Bytes heights = make(18);
    ASSERT_EQ(heights.size(), 65536u);
    // The whole range: the scene averages three samples of the map, which flattens it.
    const uint8_t lowest = *std::min_element(heights.begin(), heights.end());
    const uint8_t highest = *std::max_element(heights.begin(), heights.end());
    EXPECT_GE(lowest, 2);
    EXPECT_LE(lowest, 10);
    EXPECT_GE(highest, 240);
    EXPECT_LE(highest, 250);
    const Image voxel = picture(19);
    EXPECT_EQ(coloursUsed(voxel).size(), 1u);
    EXPECT_EQ(brightness(voxel, 0), 0);
    EXPECT_EQ(brightness(voxel, 255), 9 * 255);
    for (int i = 1; i < 256; ++i) EXPECT_GE(brightness(voxel, i), brightness(voxel, i - 1)) << i;
    // The water's colours reach about 190: foam (pale) from 150, white by 185.
    EXPECT_LT(brightness(voxel, 120), 9 * 255 / 2);
    EXPECT_GT(brightness(voxel, 160), 9 * 255 * 3 / 4);
    EXPECT_GT(brightness(voxel, 185), 9 * 255 * 95 / 100);
}

TEST(Art2Resources, CarRampsMatchTheFacesThatUseThem) {
    // froad.fgd's ramps of 32 from 128: the car's body (red), windows (dark glass), tyres (black
    // rubber) and lamps (amber), each from a face seen edge-on to one facing the viewer.
    const Image froad = picture(16);
    auto colour = [&](int i) {
        const size_t at = size_t(i) * 3;
        return std::array<int, 3>{froad.palette[at], froad.palette[at + 1], froad.palette[at + 2]};
    };
    for (int ramp = 128; ramp < 256; ramp += 32)
        for (int i = ramp + 1; i < ramp + 32; ++i) EXPECT_GE(brightness(froad, i), brightness(froad, i - 1)) << i;
    const auto body = colour(128 + 28), glass = colour(160 + 28), lamp = colour(224 + 28);
    EXPECT_GT(body[0], 2 * body[1]) << "a red body";
    EXPECT_GT(glass[2], glass[0]) << "tinted glass";
    auto luma = [&](int i) { const auto c = colour(i); return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000; };
    EXPECT_LT(luma(160 + 24), luma(128 + 24)) << "glass darker than the body";
    EXPECT_LT(luma(192 + 31), 64) << "black rubber";
    EXPECT_GT(lamp[0], lamp[2] + 60) << "amber lamps";
    EXPECT_GT(lamp[1], lamp[2] + 40);
}

// A seam is no rougher than the worst boundary between two neighbouring columns (or rows) inside.
struct Sampler {
    const uint8_t* values;
    const uint8_t* palette;  // nullptr: compare the values themselves
    // With a palette, the distance is the sum of the three channel differences, because
    // neighbouring indices need not be similar colours. Red 10 against 14 with equal green and
    // blue gives 4.
    int distance(int a, int b) const {
        if (!palette) return std::abs(int(values[a]) - int(values[b]));
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(int(palette[values[a] * 3 + k]) - int(palette[values[b] * 3 + k]));
        return d;
    }
};
// Sum over the line of distances between column c and column c+1 (wrapping), or rows.
int64_t boundary(const Sampler& s, int c, bool columns) {
    // Summing over all 256 lines judges a boundary as a whole, so one rough pixel pair does not
    // decide the result.
    int64_t sum = 0;
    for (int k = 0; k < 256; ++k) {
        const int a = columns ? k * 256 + c : c * 256 + k;
        // For c = 255 the remainder brings the neighbour back to 0, which is the seam itself.
        const int b = columns ? k * 256 + (c + 1) % 256 : ((c + 1) % 256) * 256 + k;
        sum += s.distance(a, b);
    }
    return sum;
}
// The limit comes from the picture's own 255 inner boundaries, so a rough texture may have a rough
// seam while a smooth one may not.
void expectSeamless(const Sampler& s, bool columns) {
    int64_t worst = 0;
    for (int c = 0; c < 255; ++c) worst = std::max(worst, boundary(s, c, columns));
    EXPECT_LE(boundary(s, 255, columns), worst) << (columns ? "left-right seam" : "top-bottom seam");
}

TEST(Art2Resources, WrappedTexturesTile) {
    for (const int index : {26, 28, 29}) {
        SCOPED_TRACE(index);
        const Image t = picture(index);
        expectSeamless({t.pixels.data(), t.palette.data()}, true);
        expectSeamless({t.pixels.data(), t.palette.data()}, false);
    }
    // Reflection maps wrap sideways only (their rows run from straight up to straight down).
    for (const int index : {2, 3, 6, 7, 10, 14}) {
        SCOPED_TRACE(index);
        const Image t = picture(index);
        expectSeamless({t.pixels.data(), t.palette.data()}, true);
    }
    const Bytes heights = make(18);
    expectSeamless({heights.data(), nullptr}, true);
    expectSeamless({heights.data(), nullptr}, false);
}

TEST(Art2Resources, FaceAndCreditsStandOnTheBackdropColour) {
    const Image face = picture(17);
    for (int y = 0; y < 200; ++y)
        for (int x = 214; x < 320; ++x) ASSERT_EQ(face.at(x, y), 254) << x << "," << y;
    // The top left corner is backdrop as well, so the portrait does not fill the picture up to
    // that corner.
    EXPECT_EQ(face.at(0, 0), 254);
    for (const int index : {21, 22, 23}) {
        SCOPED_TRACE(index);
        const Image credit = picture(index);
        // Counts lettering pixels in the first 100 columns, the part that is shown. Of those 20000
        // pixels, more than 400 and fewer than 6666 must differ from the backdrop.
        size_t text = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (x >= 100) ASSERT_EQ(credit.at(x, y), 254) << x << "," << y;
                else text += credit.at(x, y) != 254;
            }
        EXPECT_GT(text, 400u) << "some lettering in the columns that show";
        EXPECT_LT(text, 100u * 200u / 3) << "on the backdrop";
    }
}

TEST(Art2Resources, WarpFramesBendTheFaceWithoutFoldingACell) {
    using namespace pack::art::part2;
    const Bytes bytes = make(20);
    ASSERT_EQ(bytes.size(), 7600u);
    const WarpGrid lattice = warpLattice();
    EXPECT_EQ(lattice[9][9].x, 319);
    EXPECT_EQ(lattice[9][9].y, 199);
    // Cells are 319 / 9 x 199 / 9 pixels: neighbouring points move apart or together by at most
    // 60 % of that (x 21, y 13 pixels), so a cell never folds.
    constexpr int MaxMove = 12, MaxSpreadX = 21, MaxSpreadY = 13;
    std::set<std::string> distinct;  // strings: GCC 12 warns falsely on a set of byte vectors
    int farthest = 0;
    for (int f = 0; f < WarpFrameCount; ++f) {
        SCOPED_TRACE(f);
        const Bytes frame(bytes.begin() + f * 400, bytes.begin() + (f + 1) * 400);
        distinct.emplace(frame.begin(), frame.end());
        auto at = [&](int j, int i, int field) {  // field 0 = y, 1 = x
            const size_t o = size_t((j * 10 + i) * 4 + field * 2);
            return int16_t(frame[o] | frame[o + 1] << 8);
        };
        auto move = [&](int j, int i, int field) {
            return at(j, i, field) - (field == 0 ? lattice[size_t(j)][size_t(i)].y : lattice[size_t(j)][size_t(i)].x);
        };
        int moved = 0;
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 9; ++i) {
                const int dy = move(j, i, 0), dx = move(j, i, 1);
                EXPECT_LE(std::abs(dy), MaxMove) << i << "," << j;
                EXPECT_LE(std::abs(dx), MaxMove) << i << "," << j;
                farthest = std::max({farthest, std::abs(dx), std::abs(dy)});
                if (i == 0 || j == 0 || j == 9) {
                    EXPECT_TRUE(dx == 0 && dy == 0) << "edge " << i << "," << j;
                }
                moved += dx != 0 || dy != 0;
                for (const int field : {0, 1}) {
                    const int limit = field == 0 ? MaxSpreadY : MaxSpreadX;
                    if (i < 8) {
                        EXPECT_LE(std::abs(move(j, i + 1, field) - move(j, i, field)), limit) << i << "," << j;
                    }
                    if (j < 9) {
                        EXPECT_LE(std::abs(move(j + 1, i, field) - move(j, i, field)), limit) << i << "," << j;
                    }
                }
            }
        EXPECT_GT(moved, 20);
        for (int j = 0; j < 10; ++j) EXPECT_NEAR(at(j, 9, 1), 315, 1);
    }
    EXPECT_GE(farthest, 8) << "the face visibly bends";
    EXPECT_EQ(distinct.size(), size_t(WarpFrameCount));
}

}  // namespace
