// The low-resolution view mapper: the distance table's worked values, edge angles, view records
// (degenerate, axis-aligned and turned rectangles, out-of-range sizes), both sampling variants and
// the max-scan-line register as the display shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/display_image.h"
#include "scenes1/view_mapper.h"
#include "tests/support/test_program.h"

namespace {

using scenes1::DistanceTable;
using scenes1::ViewRecord;

uint8_t distanceAt(const DistanceTable& t, int row, int column) { return t.distance[row * 160 + column]; }

TEST(DistanceTable, WorkedValuesAroundTheMiddle) {
    auto table = std::make_unique<DistanceTable>();
    scenes1::buildDistanceTable(*table, 80, 50);
    struct Case {
        int row, column;
        int distance;
    };
    const Case cases[] = {
        {0, 0, 94},    // the top-left corner: 8900
        {0, 159, 93},  {99, 0, 93}, {99, 159, 93},  // the other three corners
        {50, 80, 8},   // the middle: intSqrt is coarse near 0
        {50, 81, 8},   {53, 84, 8},                 // sums up to 31 all give 8
        {50, 0, 80},   {0, 80, 50},                 // straight left and straight up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(distanceAt(*table, c.row, c.column)), c.distance) << c.row << "," << c.column;
    }
    const auto [lo, hi] = std::minmax_element(table->distance, table->distance + scenes1::DistanceTableBytes);
    EXPECT_EQ(*lo, 8);
    EXPECT_EQ(*hi, 94);
}

TEST(EdgeAngle, VerticalEdgesArePiOverTwoEitherWayUp) {
    struct Case {
        double x1, y1, x2, y2, angle;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {0, 0, 0, 5, pi / 2}, {0, 0, 0, -5, pi / 2}, {3, 3, 3, 3, pi / 2},
        {0, 0, 1, 1, pi / 4}, {0, 0, -1, 0, pi},     {2, 2, 1, 1, -3 * pi / 4},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(scenes1::edgeAngle(c.x1, c.y1, c.x2, c.y2), c.angle) << c.x1 << "," << c.y1 << " to " << c.x2
                                                                               << "," << c.y2;
    }
}

TEST(TruncateToInt32, TowardZeroAndIndefiniteOutsideTheRange) {
    struct Case {
        double value;
        int32_t result;
    };
    const Case cases[] = {{2.9, 2},
                          {-2.9, -2},
                          {-0.5, 0},
                          {2147483647.9, 2147483647},
                          {-2147483648.9, INT32_MIN},
                          {2147483648.0, INT32_MIN},
                          {-3e9, INT32_MIN},
                          {std::nan(""), INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(scenes1::truncateToInt32(c.value), c.result) << c.value;
}

TEST(ViewRecord, EmptyRectanglesCollapseOntoTheCentre) {
    struct Case {
        int32_t width, height;
        int16_t cx, cy;
        double angle;
        int32_t x, y;  // where all three corners land
    };
    const Case cases[] = {
        {0, 0, 127, 127, 0, 127 * 128, 127 * 128},
        {0, 0, -3, 40, 77, -3 * 128, 40 * 128},
        {0, 10, 20, 30, 0, 20 * 128, 35 * 128},  // width 0: every corner angle is pi/2
        {0, -10, 20, 30, 0, 20 * 128, 35 * 128},  // the angle is pi/2 whatever the sign of the height
    };
    for (const Case& c : cases) {
        ViewRecord r;
        scenes1::buildViewRecord(r, c.angle, c.width, c.height, c.cx, c.cy);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        for (int32_t x : {r.x1, r.x2, r.x3}) EXPECT_EQ(x, c.x);
        for (int32_t y : {r.y1, r.y2, r.y3}) EXPECT_EQ(y, c.y);
        EXPECT_EQ(r.sux, 0);
        EXPECT_EQ(r.suy, 0);
        EXPECT_EQ(r.svx, 0);
        EXPECT_EQ(r.svy, 0);
    }
}

TEST(ViewRecord, CornersOfAnUprightAndOfATurnedRectangle) {
    struct Case {
        double angle;
        int32_t x1, y1, x2, y2, x3, y3;  // texture units, before the x 128
        int16_t sux, suy, svx, svy;
    };
    // 320 x 200 about (100, 100): corner 1 is the rectangle's (0, height) corner, corner 2 its
    // (width, height) corner and corner 3 its (0, 0) corner, seen from its middle. Turning by 90
    // degrees maps an offset (x, y) from the centre to (y, -x).
    const Case cases[] = {
        {0, -60, 200, 260, 200, -60, 0, 256, 0, 0, 256},
        {90, 200, 260, 200, -60, 0, 260, 0, -256, 256, 0},
    };
    for (const Case& c : cases) {
        ViewRecord r;
        scenes1::buildViewRecord(r, c.angle, 320, 200, 100, 100);
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        // Truncation of values a rounding error away from a whole number may land one below.
        EXPECT_NEAR(r.x1, c.x1 * 128, 1);
        EXPECT_NEAR(r.y1, c.y1 * 128, 1);
        EXPECT_NEAR(r.x2, c.x2 * 128, 1);
        EXPECT_NEAR(r.y2, c.y2 * 128, 1);
        EXPECT_NEAR(r.x3, c.x3 * 128, 1);
        EXPECT_NEAR(r.y3, c.y3 * 128, 1);
        EXPECT_NEAR(r.sux, c.sux, 1);
        EXPECT_NEAR(r.suy, c.suy, 1);
        EXPECT_NEAR(r.svx, c.svx, 1);
        EXPECT_NEAR(r.svy, c.svy, 1);
    }
}

TEST(ViewRecord, HugeSizesGiveDefinedValues) {
    ViewRecord r;
    scenes1::buildViewRecord(r, 33, INT32_MAX, INT32_MIN, 0, 0);
    EXPECT_EQ(r.x1, INT32_MIN);
    EXPECT_EQ(r.sux, 0);  // corners that all convert to the indefinite value do not move
}

// A 256 x 256 texture whose every texel tells where it is: u in the low nibble pattern, v above.
std::vector<uint8_t> positionTexture() {
    std::vector<uint8_t> t(65536);
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) t[size_t(v * 256 + u)] = uint8_t(u * 7 + v * 13);
    }
    return t;
}

struct SamplingFixture {
    std::unique_ptr<DistanceTable> table = std::make_unique<DistanceTable>();
    ViewRecord records[100];
    std::vector<uint8_t> texture = positionTexture();
    std::vector<uint8_t> frame = std::vector<uint8_t>(64000, 0xEE);

    SamplingFixture() { scenes1::buildDistanceTable(*table, 80, 50); }
    void everyRecord(const ViewRecord& r) {
        for (ViewRecord& each : records) each = r;
    }
    uint8_t texel(int u, int v) const { return texture[size_t((v & 255) * 256 + (u & 255))]; }
    // Both bytes of the sample at (row, column) hold `value`.
    void expectSample(int row, int column, uint8_t value) const {
        EXPECT_EQ(frame[size_t(row * 320 + 2 * column)], value) << row << "," << column;
        EXPECT_EQ(frame[size_t(row * 320 + 2 * column + 1)], value) << row << "," << column;
    }
    void expectLowerHalfUntouched() const {
        EXPECT_TRUE(std::all_of(frame.begin() + 32000, frame.end(), [](uint8_t b) { return b == 0xEE; }));
    }
};

TEST(Sampling, VividTakesOnlyTheRowTermForU) {
    SamplingFixture f;
    ViewRecord r;
    r.svx = -256;            // U: one texel back per row (wraps below 0)
    r.svy = 0;
    r.suy = 256;             // V: one texel per column
    r.y3 = 5 * 256 + 255;    // bits below 8 are carried but never picked
    r.sux = 999;             // the vivid variant has no column term for U ...
    r.x3 = 77 * 256;         // ... and no corner term
    f.everyRecord(r);
    scenes1::sampleVivid(f.records, *f.table, f.texture.data(), f.frame.data());
    struct Case {
        int row, column, u, v;
    };
    const Case cases[] = {{0, 0, 0, 5}, {0, 1, 0, 6}, {1, 0, 255, 5}, {99, 159, 256 - 99, 5 + 159}, {50, 80, -50, 85}};
    for (const Case& c : cases) f.expectSample(c.row, c.column, f.texel(c.u, c.v));
    f.expectLowerHalfUntouched();
}

TEST(Sampling, EachSampleUsesTheRecordOfItsDistance) {
    SamplingFixture f;
    for (int i = 0; i < 100; ++i) {
        f.records[i] = ViewRecord{};
        f.records[i].y3 = i * 256;  // record i shows texture row i
        f.records[i].x3 = 3 * 256;  // seen only by the part-two variant
    }
    scenes1::sampleVivid(f.records, *f.table, f.texture.data(), f.frame.data());
    f.expectSample(50, 80, f.texel(0, 8));
    f.expectSample(0, 0, f.texel(0, 94));
    f.expectSample(99, 159, f.texel(0, 93));
    scenes1::samplePartTwo(f.records, *f.table, f.texture.data(), 0, f.frame.data());
    f.expectSample(50, 80, f.texel(3, 8));
    f.expectSample(0, 159, f.texel(3, 93));
}

TEST(Sampling, PartTwoAddsColumnAndCornerTermsAndWrapsTheBase) {
    SamplingFixture f;
    ViewRecord r;
    r.svx = 512;   // U: two texels per row
    r.sux = -256;  // U: one back per column
    r.x3 = 10 * 256;
    r.svy = 256;   // V: one per row
    r.suy = 0;
    r.y3 = 2 * 256;
    f.everyRecord(r);
    struct Case {
        int row, column, u, v;
    };
    const Case cases[] = {{0, 0, 10, 2}, {0, 11, -1, 2}, {3, 0, 16, 5}, {99, 159, 10 + 198 - 159, 101}};
    scenes1::samplePartTwo(f.records, *f.table, f.texture.data(), 0, f.frame.data());
    for (const Case& c : cases) f.expectSample(c.row, c.column, f.texel(c.u, c.v));
    f.expectLowerHalfUntouched();
    // The base moves the whole picture up by whole texture rows, wrapping within the block.
    const uint16_t base = uint16_t(-1280);  // five rows back, after one frame
    scenes1::samplePartTwo(f.records, *f.table, f.texture.data(), base, f.frame.data());
    for (const Case& c : cases) f.expectSample(c.row, c.column, f.texel(c.u, c.v - 5));
    // A base inside a row carries into the next row at the end of a row.
    scenes1::samplePartTwo(f.records, *f.table, f.texture.data(), 250, f.frame.data());
    f.expectSample(0, 0, f.texture[size_t(2 * 256 + 10 + 250)]);
}

TEST(MaxScanLine, ThreeShowsTheFirstHundredRowsOnTheMachine) {
    testing_support::TestProgram t;
    platform::Video& video = t.machine().video();
    video.setMode(platform::VideoMode::Graphics13h);
    platform::ColourTable colours{};
    colours[1] = {63, 0, 0};
    colours[2] = {0, 63, 0};
    video.writeColours(colours);
    std::fill(video.memory(), video.memory() + 32000, uint8_t(1));
    std::fill(video.memory() + 32000, video.memory() + 64000, uint8_t(2));
    scenes1::setMaxScanLine(3);
    EXPECT_EQ(video.maxScanLine(), 3);
    EXPECT_EQ(video.visibleRows(), 100);
    const std::vector<uint8_t> low = platform::displayImage(video);
    EXPECT_EQ(std::count(low.begin(), low.end(), uint8_t(255)), 64000);  // all red: rows 100..199 unseen
    scenes1::setMaxScanLine(1);
    EXPECT_EQ(video.visibleRows(), 200);
    const std::vector<uint8_t> full = platform::displayImage(video);
    EXPECT_EQ(full[size_t(150 * 320 * 3 + 1)], 255);  // the green lower half is back
}

}  // namespace
