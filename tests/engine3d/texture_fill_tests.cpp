#include "engine3d/texture_fill.h"

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "engine3d/fixed_math.h"
#include "engine3d/span_fill.h"

#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;

constexpr uint8_t Background = 0xEE;

class TextureFill : public EngineTest {
protected:
    TextureFill() {
        initTextureEdgeTable();
        byColumn = makeTexture([](int, int c) { return c == Background ? 0 : c; });
        byRow = makeTexture([](int r, int) { return r == Background ? 0 : r; });
        clear();
    }
    void clear() { std::fill(target, target + 65536, Background); }
    void expectDrawn(const std::function<bool(int, int)>& inside) { EngineTest::expectDrawn(Background, inside); }
    // A rectangle over rows y0 .. y1 from column x0 (coordinate left) to x1 (coordinate right).
    void drawRect(int16_t x0, int16_t x1, int16_t y0, int16_t y1, TexCoord left, TexCoord right,
                  const gfx::Picture* texture) {
        const ScreenPoint points[5] = {{y0, x0}, {y0, x1}, {y1, x1}, {y1, x0}, {y0, x0}};
        const TexCoord coords[5] = {left, right, right, left, left};
        drawTexturedPolygon(5, points, coords, texture);
    }
    gfx::Picture byColumn, byRow;
};

// Column 10 on the left and 240 on the right: the short way is backwards through 0 (-26 over a
// width of 26, one texel per pixel).
TEST_F(TextureFill, SpanTakesTheShortWayAcrossTheWrap) {
    drawRect(100, 126, 50, 60, {0, 10}, {0, 240}, &byColumn);
    for (int i = 0; i <= 26; ++i) EXPECT_EQ(pixel(100 + i, 55), uint8_t((10 - i) & 255)) << i;
    EXPECT_EQ(pixel(127, 55), Background);
}

// The polygon filler draws rows ymin .. ymax and columns xL .. xR; the triangle filler leaves out
// its lowest row and rows of zero width.
TEST_F(TextureFill, RowsAndColumnsOfBothFillers) {
    const ScreenPoint tri[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 10}};
    const TexCoord coords[4] = {{0, 5}, {0, 5}, {0, 5}, {0, 5}};
    drawTexturedTriangle(4, tri, coords, &byColumn);
    expectDrawn([](int x, int y) { return y >= 11 && y <= 19 && x >= 10 && x <= y; });
    clear();
    drawTexturedPolygon(4, tri, coords, &byColumn);
    // Row 10 (a single point) and every row's single-column start are skipped by xR - xL <= 0.
    expectDrawn([](int x, int y) { return y >= 11 && y <= 20 && x >= 10 && x <= y; });
}

TEST_F(TextureFill, PolygonEdgesAtTheScreenBorders) {
    struct Case {
        const char* what;
        int16_t x0, x1, y0, y1;
        int firstColumn, lastColumn, firstRow, lastRow;  // -1: nothing drawn
        uint8_t texelAtFirst;                            // coordinates run 0 .. (x1 - x0) across
    };
    const Case cases[] = {
        {"inside", 100, 150, 50, 60, 100, 150, 50, 60, 0},
        {"left edge at column 319", 319, 330, 50, 60, -1, -1, -1, -1, 0},
        {"right edge at column 0", -20, 0, 50, 60, -1, -1, -1, -1, 0},
        {"right edge at column 1", -20, 1, 50, 60, 0, 1, 50, 60, 20},
        {"left part off: coordinates advance to column 0", -20, 20, 50, 60, 0, 20, 50, 60, 20},
        {"right part off: through column 319", 300, 340, 50, 60, 300, 319, 50, 60, 0},
        {"rows past the screen", 10, 20, -5, 250, 10, 20, 0, 199, 0},
        {"entirely above the screen", 10, 20, -30, -5, -1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const int16_t width = int16_t(c.x1 - c.x0);
        drawRect(c.x0, c.x1, c.y0, c.y1, {0, 0}, {0, int16_t(width < 128 ? width : 0)}, &byColumn);
        expectDrawn([&](int x, int y) {
            return c.firstColumn >= 0 && x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
        });
        if (c.firstColumn >= 0) {
            EXPECT_EQ(pixel(c.firstColumn, c.firstRow), c.texelAtFirst);
        }
    }
}

// A horizontal top edge records both of its end points in its row.
TEST_F(TextureFill, HorizontalTopEdgeGivesItsRowBothEnds) {
    const ScreenPoint points[4] = {{30, 100}, {30, 140}, {60, 120}, {30, 100}};
    const TexCoord coords[4] = {{0, 0}, {0, 40}, {0, 20}, {0, 0}};
    drawTexturedPolygon(4, points, coords, &byColumn);
    EXPECT_EQ(pixel(100, 30), 0);
    EXPECT_EQ(pixel(140, 30), 40);
    EXPECT_EQ(pixel(99, 30), Background);
    EXPECT_EQ(pixel(141, 30), Background);
}

TEST_F(TextureFill, EntirelyAboveTheScreenResetsNoRow) {
    show::program().EdgeTable[0] = gfx::EdgeSpan{5, 6};
    const ScreenPoint points[4] = {{-30, 100}, {-10, 140}, {-20, 120}, {-30, 100}};
    const TexCoord coords[4] = {};
    drawTexturedPolygon(4, points, coords, &byColumn);
    EXPECT_EQ(show::program().EdgeTable[0].left, 5);
    EXPECT_EQ(show::program().EdgeTable[0].right, 6);
}

// Shade level s draws ShadeTable[s][texel]; 0 draws the texel. Rows are 256 bytes apart only with
// pitch256Mode and shade level 0.
TEST_F(TextureFill, ShadeLevelsAndPitch) {
    uint8_t* shade = show::allocBlock(65535);
    for (int s = 0; s < 128; ++s) {
        for (int t = 0; t < 256; ++t) shade[s * 256 + t] = uint8_t((t + s) & 0xFF);
    }
    show::program().ShadeTable = shade;
    struct Case {
        uint16_t currentColour;
        int16_t pitch256;
        int pitch;
        uint8_t value;  // texel 30 drawn as
    };
    const Case cases[] = {
        {0, 0, 320, 30}, {5, 0, 320, 35}, {0, 1, 256, 30}, {5, 1, 320, 35}, {0x100, 1, 256, 30}, {127, 0, 320, 157},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.currentColour << " pitch256 " << c.pitch256);
        for (bool triangle : {false, true}) {
            clear();
            show::program().currentColour = c.currentColour;
            show::program().pitch256Mode = c.pitch256;
            const ScreenPoint tri[4] = {{40, 30}, {60, 30}, {60, 70}, {40, 30}};
            const TexCoord coords[4] = {{0, 30}, {0, 30}, {0, 30}, {0, 30}};
            if (triangle) {
                drawTexturedTriangle(4, tri, coords, &byColumn);
            } else {
                drawTexturedPolygon(4, tri, coords, &byColumn);
            }
            // Row 50 spans columns 30 .. 50 whichever filler: check its first byte at y x pitch + xL.
            EXPECT_EQ(target[50 * c.pitch + 30], c.value);
            EXPECT_EQ(target[50 * c.pitch + 29], Background);
            const int other = c.pitch == 320 ? 256 : 320;
            EXPECT_EQ(target[50 * other + 30 + (other == 320 ? 0 : 1)], Background);
        }
    }
}

// Both coordinates interpolate along edges and across spans; a triangle's fourth coordinate is the
// closing entry's own.
TEST_F(TextureFill, CoordinatesFollowTheCorners) {
    const ScreenPoint tri[4] = {{0, 0}, {100, 0}, {0, 100}, {0, 0}};
    const TexCoord coords[4] = {{0, 0}, {100, 0}, {0, 100}, {0, 0}};
    drawTexturedTriangle(4, tri, coords, &byRow);
    EXPECT_EQ(pixel(0, 50), 50);
    EXPECT_EQ(pixel(10, 80), 80);
    clear();
    drawTexturedTriangle(4, tri, coords, &byColumn);
    EXPECT_EQ(pixel(40, 50), 40);
    EXPECT_EQ(pixel(0, 99), 0);
    EXPECT_EQ(pixel(0, 100), Background);  // the lowest row
}

// A triangle across the whole screen width: columns 0 and 319 are drawn, its lowest row 199 is not.
TEST_F(TextureFill, TriangleAtTheScreenEdges) {
    const ScreenPoint tri[4] = {{150, 0}, {199, 319}, {150, 319}, {150, 0}};
    const TexCoord coords[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
    drawTexturedTriangle(4, tri, coords, &byColumn);
    EXPECT_EQ(pixel(0, 150), 1);
    EXPECT_EQ(pixel(319, 150), 1);
    EXPECT_EQ(pixel(319, 198), 1);
    EXPECT_EQ(pixel(300, 198), Background);
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(pixel(x, 199), Background) << x;
    }
}

TEST_F(TextureFill, MissingTablesEndTheProgram) {
    const ScreenPoint tri[4] = {{0, 0}, {10, 0}, {0, 10}, {0, 0}};
    const TexCoord coords[4] = {};
    show::program().currentColour = 3;  // no shade table loaded
    EXPECT_EQ(fatalMessageOf([&] { drawTexturedTriangle(4, tri, coords, &byColumn); }), show::MsgInternalError);
    show::program().currentColour = 0;
    EXPECT_EQ(fatalMessageOf([&] { drawTexturedTriangle(4, tri, coords, nullptr); }), show::MsgInternalError);
    freeTextureEdgeTable();
    EXPECT_EQ(fatalMessageOf([&] { drawTexturedPolygon(4, tri, coords, &byColumn); }), show::MsgInternalError);
}

// The span loops against one texel per step, as plain texels, through one shade row and through a
// shade ramp: every count up to five runs of 16, random accumulators and steps over a texture and
// shade table of random bytes; the bytes past the span stay as they were and the accumulators end
// after the last pixel.
TEST(TexelSpans, MatchOneTexelPerStep) {
    std::mt19937 random(9);
    std::vector<uint8_t> texels(65536), shadeTable(65536);
    for (uint8_t& t : texels) t = uint8_t(random());
    for (uint8_t& t : shadeTable) t = uint8_t(random());
    const uint8_t* shadeRow = shadeTable.data() + 256 * 77;
    enum Mode { Plain, ShadeRow, ShadeRamp };
    for (int count = 0; count <= 80; ++count) {
        for (int round = 0; round < 150; ++round) {
            const Mode mode = Mode(round % 3);
            detail::TexSpan span;
            span.rowAcc = uint16_t(random());
            span.colAcc = uint16_t(random());
            span.rowStep = int16_t(random());
            span.colStep = int16_t(random());
            const uint16_t shadeStart = uint16_t(random());
            const int16_t shadeStep = int16_t(random());
            std::array<uint8_t, 96> expected{}, got{};
            for (uint8_t& b : expected) b = uint8_t(random());
            got = expected;
            uint16_t rowAcc = span.rowAcc, colAcc = span.colAcc, shadeAcc = shadeStart;
            for (int i = 0; i < count; ++i) {
                const uint8_t texel = texels[size_t((rowAcc & 0xFF00) | (colAcc >> 8))];
                expected[size_t(i)] = mode == Plain      ? texel
                                      : mode == ShadeRow ? shadeRow[texel]
                                                         : shadeTable[size_t((shadeAcc & 0xFF00) | texel)];
                rowAcc = uint16_t(rowAcc + span.rowStep);
                colAcc = uint16_t(colAcc + span.colStep);
                shadeAcc = uint16_t(shadeAcc + shadeStep);
            }
            switch (mode) {
                case Plain:
                    detail::fillTexturedSpan(got.data(), count, texels.data(), span);
                    break;
                case ShadeRow:
                    detail::fillShadedTexelSpan(got.data(), count, texels.data(), shadeRow, span);
                    break;
                case ShadeRamp:  // takes its accumulators by value
                    detail::fillShadeRampSpan(got.data(), count, texels.data(), shadeTable.data(), span, shadeStart,
                                              shadeStep);
                    span.rowAcc = rowAcc;
                    span.colAcc = colAcc;
                    break;
            }
            ASSERT_EQ(got, expected) << "count " << count << " mode " << mode;
            ASSERT_EQ(span.rowAcc, rowAcc);
            ASSERT_EQ(span.colAcc, colAcc);
        }
    }
}

// Narrow spans take their steps from a table: every attribute pair and width against the division.
TEST(SpanSteps, EveryNarrowStepIsTheDivision) {
    for (int width = 1; width < 40; ++width) {
        for (int left = -300; left < 300; ++left) {
            for (int right = 0; right < 256; ++right) {
                const int32_t diff = static_cast<int8_t>(static_cast<uint8_t>(right - left));
                ASSERT_EQ(spanStep(int16_t(left), int16_t(right), int16_t(width)), int16_t(diff * 256 / width))
                    << left << " " << right << " " << width;
            }
        }
    }
}

}  // namespace
