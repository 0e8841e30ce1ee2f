#include "engine3d/gouraud_fill.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "engine3d/span_fill.h"

#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;

constexpr uint8_t Background = 0xEE;

class GouraudFill : public EngineTest {
protected:
    void clear(uint8_t value = Background) { std::fill(target, target + 64000, value); }
    void setBlend(int16_t mode) { show::program().gouraudBlendMode = mode; }
    void expectDrawn(const std::function<bool(int, int)>& inside) { EngineTest::expectDrawn(Background, inside); }
};

// The right triangle (10, 10), (10, 20), (20, 20): rows 10 .. 19 (the lowest row is never drawn);
// the apex row has width 0, which opaque mode draws as one pixel and translucent mode skips.
TEST_F(GouraudFill, TriangleAndPolygonCoverTheSameRows) {
    const GouraudPoint tri[4] = {{10, 10, 40}, {10, 20, 40}, {20, 20, 40}, {10, 10, 40}};
    for (int16_t blend : {0, 1}) {
        for (bool polygon : {false, true}) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << " polygon " << polygon);
            clear();
            setBlend(blend);
            if (polygon) {
                drawGouraudPolygon(4, tri);
            } else {
                drawGouraudTriangle(4, tri);
            }
            expectDrawn([&](int x, int y) {
                if (y < 10 || y > 19) return false;
                return blend ? x >= 10 && x < y : x >= 10 && x <= y;
            });
        }
    }
}

// Colours take the short way round the 256 wrap: 10 to 250 runs down through 0.
TEST_F(GouraudFill, SpanColoursWrapTheShortWay) {
    clear();
    setBlend(0);
    // Row 55 runs from column 100 (colour 10) to column 116 (colour 250): 17 pixels, step -240.
    const GouraudPoint quad[5] = {{100, 50, 10}, {116, 50, 250}, {116, 60, 250}, {100, 60, 10}, {100, 50, 10}};
    drawGouraudPolygon(5, quad);
    const uint8_t expected[17] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 2, 1, 0, 255, 254, 253, 252, 251};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(pixel(100 + i, 55), expected[i]) << i;
    EXPECT_EQ(pixel(117, 55), Background);
}

TEST_F(GouraudFill, TranslucentAveragesWithThePixelBelow) {
    struct Case {
        uint8_t below, colour, result;
    };
    for (const Case& c : {Case{200, 100, 150}, Case{201, 101, 150}, Case{255, 255, 254}, Case{0, 1, 0}}) {
        SCOPED_TRACE(int(c.below));
        clear(c.below);
        setBlend(1);
        const GouraudPoint tri[4] = {{10, 10, c.colour}, {10, 30, c.colour}, {30, 30, c.colour}, {10, 10, c.colour}};
        drawGouraudTriangle(4, tri);
        EXPECT_EQ(pixel(12, 25), c.result);
    }
}

// Edges start just under one half (0x7FFF / 65536) above their corner: an edge that moves half a
// column (and half a colour step) per row reaches the next column only every second row. Rows
// 50 + n of the left edge (100, 50, 10) -> (110, 70, 20) start at column 100 + n / 2 with colour
// 10 + n / 2; a start of exactly one half would move one row earlier.
TEST_F(GouraudFill, EdgesStartJustUnderOneHalf) {
    const GouraudPoint tri[4] = {{100, 50, 10}, {110, 70, 20}, {200, 50, 10}, {100, 50, 10}};
    for (bool polygon : {false, true}) {
        SCOPED_TRACE(polygon ? "polygon" : "triangle");
        clear();
        setBlend(0);
        if (polygon) {
            drawGouraudPolygon(4, tri);
        } else {
            drawGouraudTriangle(4, tri);
        }
        for (int n = 0; n < 20; ++n) {
            EXPECT_EQ(pixel(100 + n / 2 - 1, 50 + n), Background) << n;
            EXPECT_EQ(pixel(100 + n / 2, 50 + n), 10 + n / 2) << n;
        }
    }
}

// The colour step of a span is the colour difference x 256 divided by the pixel count when opaque
// (width + 1) and by the width when translucent. Row 50 of this triangle runs from column 100,
// colour 0, to column 120, colour 100: width 20.
TEST_F(GouraudFill, SpanStepsDivideByThePixelCountOrTheWidth) {
    const GouraudPoint tri[4] = {{100, 50, 0}, {100, 70, 0}, {120, 50, 100}, {100, 50, 0}};
    struct Case { int16_t blend; int pixels; int divisor; };
    for (const Case c : {Case{0, 21, 21}, Case{1, 20, 20}}) {
        SCOPED_TRACE(c.blend);
        clear(40);
        setBlend(c.blend);
        drawGouraudTriangle(4, tri);
        const int step = 100 * 256 / c.divisor;  // 1219 opaque, 1280 (five colours a pixel) translucent
        for (int k = 0; k < c.pixels; ++k) {
            const int colour = (127 + k * step) >> 8;
            EXPECT_EQ(pixel(100 + k, 50), c.blend ? (40 >> 1) + (colour >> 1) : colour) << k;
        }
        EXPECT_EQ(pixel(100 + c.pixels, 50), 40);
    }
}

// Polygons leaving the screen: spans clamp to 0 .. 319 and the clamped end keeps the colour of the
// off-screen corner, so the ramp is compressed into the visible part.
TEST_F(GouraudFill, ClippedPolygons) {
    struct Case {
        const char* what;
        int16_t x0, x1, c0, c1;  // a rectangle over rows 50 .. 60, colour c0 at x0 and c1 at x1
        int16_t blend;
        int firstColumn, lastColumn;  // drawn in rows 50 .. 59; -1: nothing
        uint8_t colourAtFirst;
    };
    const Case cases[] = {
        {"right part off the screen", 300, 400, 20, 40, 0, 300, 319, 20},
        {"right part off, translucent", 300, 400, 20, 40, 1, 300, 319, 10},
        {"left part off: the corner's colour at column 0", -100, 50, 0, 100, 0, 0, 50, 0},
        {"wholly left of the screen", -100, -10, 0, 100, 0, -1, -1, 0},
        {"left edge at column 319", 319, 330, 0, 100, 0, -1, -1, 0},
        {"right edge at column 0", -30, 0, 7, 7, 0, 0, 0, 7},
        {"right edge at column 0, translucent", -30, 0, 7, 7, 1, -1, -1, 0},
        {"whole screen width", -1, 320, 50, 50, 0, 0, 319, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear(c.blend ? 0 : Background);
        setBlend(c.blend);
        const GouraudPoint quad[5] = {{c.x0, 50, c.c0}, {c.x1, 50, c.c1}, {c.x1, 60, c.c1}, {c.x0, 60, c.c0}, {c.x0, 50, c.c0}};
        drawGouraudPolygon(5, quad);
        const uint8_t empty = c.blend ? 0 : Background;
        for (int y = 45; y < 65; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool inside = c.firstColumn >= 0 && y >= 50 && y < 60 && x >= c.firstColumn && x <= c.lastColumn;
                if (!inside) {
                    ASSERT_EQ(pixel(x, y), empty) << x << ", " << y;
                } else if (!c.blend) {
                    ASSERT_NE(pixel(x, y), empty) << x << ", " << y;
                }
            }
        }
        if (c.firstColumn >= 0) {
            EXPECT_EQ(pixel(c.firstColumn, 55), c.colourAtFirst);
        }
    }
}

// Rows outside the screen are left out; the polygon's last row (199 here) is not drawn.
TEST_F(GouraudFill, PolygonRowsAboveAndBelowTheScreen) {
    clear();
    setBlend(0);
    const GouraudPoint quad[5] = {{100, -50, 9}, {140, -50, 9}, {140, 199, 9}, {100, 199, 9}, {100, -50, 9}};
    drawGouraudPolygon(5, quad);
    expectDrawn([](int x, int y) { return y <= 198 && x >= 100 && x <= 140; });
    clear();
    const GouraudPoint below[5] = {{100, 150, 9}, {140, 150, 9}, {140, 260, 9}, {100, 260, 9}, {100, 150, 9}};
    drawGouraudPolygon(5, below);
    expectDrawn([](int x, int y) { return y >= 150 && y <= 198 && x >= 100 && x <= 140; });
}

// Triangles touching the screen's last column and row: column 319 is drawn, row 199 is the
// lowest row and is not.
TEST_F(GouraudFill, TriangleAtTheScreenEdges) {
    clear();
    setBlend(0);
    const GouraudPoint tri[4] = {{0, 150, 3}, {319, 199, 3}, {319, 150, 3}, {0, 150, 3}};
    drawGouraudTriangle(4, tri);
    EXPECT_NE(pixel(0, 150), Background);
    EXPECT_NE(pixel(319, 150), Background);
    EXPECT_NE(pixel(319, 198), Background);
    for (int x = 0; x < 320; ++x) EXPECT_EQ(pixel(x, 199), Background);
}


// The 16-pixel span windows against the pixel loops: every count up to three windows, opaque and
// translucent, random accumulators and steps; the bytes past the span keep their values.
TEST(GouraudSpanWindows, MatchThePixelLoops) {
    std::mt19937 random(5);
    for (int count = 1; count <= 48; ++count) {
        for (int round = 0; round < 200; ++round) {
            std::array<uint8_t, 80> expected{}, got{};
            for (uint8_t& b : expected) b = uint8_t(random());
            got = expected;
            const uint16_t acc = uint16_t(random());
            const int16_t step = int16_t(random());
            const bool blend = round % 2 == 1;
            if (blend) {
                engine3d::detail::blendGouraudSpan(expected.data(), count, acc, step);
                engine3d::detail::gouraudSpanWindows<true>(got.data(), count, acc, step);
            } else {
                engine3d::detail::fillGouraudSpan(expected.data(), count, acc, step);
                engine3d::detail::gouraudSpanWindows<false>(got.data(), count, acc, step);
            }
            ASSERT_EQ(got, expected) << "count " << count << " acc " << acc << " step " << step << " blend " << blend;
        }
    }
}

// The narrow spans' table path against the pixel loops: every width below NarrowSpans, every pair
// of end colours (their difference taken the short way round), opaque and translucent.
TEST(GouraudSpanWindows, NarrowSpansMatchThePixelLoops) {
    std::mt19937 random(7);
    for (int n = 1; n < engine3d::NarrowSpans; ++n) {
        for (int left = 0; left < 256; ++left) {
            for (int right = 0; right < 256; ++right) {
                std::array<uint8_t, 16> expected{}, got{};
                for (uint8_t& b : expected) b = uint8_t(random());
                got = expected;
                const bool blend = (left + right) % 2 == 1;
                const int16_t step = engine3d::spanStep(int16_t(left), int16_t(right), int16_t(n));
                const uint16_t acc = engine3d::spanStart(int16_t(left));
                if (blend) {
                    engine3d::detail::blendGouraudSpan(expected.data(), n, acc, step);
                    engine3d::detail::narrowGouraudSpan<true>(got.data(), n, int16_t(left), int16_t(right));
                } else {
                    engine3d::detail::fillGouraudSpan(expected.data(), n, acc, step);
                    engine3d::detail::narrowGouraudSpan<false>(got.data(), n, int16_t(left), int16_t(right));
                }
                ASSERT_EQ(got, expected) << "n " << n << " colours " << left << ".." << right << " blend " << blend;
            }
        }
    }
}

// The triangle filler written out plainly: three edges walked into two side buffers (the first
// edge from the lowest to the highest row into A, the others into B, horizontal edges writing only
// their start), then rows ymin .. ymax - 1 with the sides exchanged wherever they cross.
void referenceTriangle(uint8_t* target, const GouraudPoint* p, bool blend) {
    struct Row {
        int32_t x = 0, colour = 0;
    };
    std::array<Row, 200> sideA{}, sideB{};
    const int32_t ymin = std::min({p[0].y, p[1].y, p[2].y}), ymax = std::max({p[0].y, p[1].y, p[2].y});
    bool longTaken = false;
    for (int k = 0; k < 3; ++k) {
        const GouraudPoint& from = p[k];
        const GouraudPoint& to = p[k + 1];
        const bool spans = (from.y == ymin && to.y == ymax) || (from.y == ymax && to.y == ymin);
        std::array<Row, 200>& side = spans && !longTaken ? sideA : sideB;
        if (spans) longTaken = true;
        if (from.y == to.y) {
            side[size_t(from.y)] = Row{from.x, from.colour};
            continue;
        }
        const int32_t dy = std::abs(to.y - from.y), dir = to.y > from.y ? 1 : -1;
        const int64_t xStep = int32_t(int64_t(to.x - from.x) * 65536) / dy;
        const int64_t cStep = int32_t(uint32_t(int64_t(to.colour - from.colour) * 65536)) / dy;
        for (int32_t n = 0; n <= dy; ++n) {
            const int32_t x = int32_t(uint32_t(int64_t(from.x) * 65536 + 0x7FFF + n * xStep));
            const int32_t c = int32_t(uint32_t(int64_t(from.colour) * 65536 + 0x7FFF + n * cStep));
            side[size_t(from.y + n * dir)] = Row{int16_t(x >> 16), int16_t(c >> 16)};
        }
    }
    bool exchanged = false;
    for (int32_t y = ymin; y < ymax; ++y) {
        Row left = sideA[size_t(y)], right = sideB[size_t(y)];
        if (exchanged) std::swap(left, right);
        if (right.x < left.x) {
            exchanged = !exchanged;
            std::swap(left, right);
        }
        const int32_t width = right.x - left.x, n = blend ? width : width + 1;
        if (n == 0) continue;
        const int32_t diff = int8_t(uint8_t(right.colour - left.colour));
        const int16_t step = int16_t(diff * 256 / n);
        uint16_t acc = uint16_t(((left.colour & 0xFF) << 8) + 127);
        for (int32_t i = 0; i < n; ++i) {
            uint8_t& pixel = target[y * 320 + left.x + i];
            pixel = blend ? uint8_t((pixel >> 1) + (acc >> 9)) : uint8_t(acc >> 8);
            acc = uint16_t(acc + step);
        }
    }
}

// Random triangles on the screen, small and large, with colours anywhere in 16 bits, in both
// modes, drawn over the same random picture by the filler and by the plain version.
TEST_F(GouraudFill, OnScreenTrianglesMatchThePlainFiller) {
    std::mt19937 random(21);
    std::vector<uint8_t> expected(64000);
    for (int round = 0; round < 2000; ++round) {
        const bool blend = round % 2 == 1;
        const int size = round % 3 == 0 ? 320 : round % 3 == 1 ? 40 : 8;
        const int16_t x0 = int16_t(random() % 320), y0 = int16_t(random() % 200);
        GouraudPoint p[4];
        for (int k = 0; k < 3; ++k) {
            const int16_t colour = int16_t(round % 5 == 0 ? random() : random() % 256);
            p[k] = GouraudPoint{int16_t(std::clamp<int>(x0 + int(random() % size) - size / 2, 0, 319)),
                                int16_t(std::clamp<int>(y0 + int(random() % size) - size / 2, 0, 199)), colour};
        }
        p[3] = p[0];
        for (int i = 0; i < 64000; ++i) expected[size_t(i)] = target[i] = uint8_t(random());
        setBlend(blend ? 1 : 0);
        drawGouraudTriangle(4, p);
        referenceTriangle(expected.data(), p, blend);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), target)) << "round " << round;
    }
}

}  // namespace
