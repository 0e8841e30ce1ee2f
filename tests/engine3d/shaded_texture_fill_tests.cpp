#include "engine3d/shaded_texture_fill.h"

#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;

constexpr uint8_t Background = 0xEE;

// A shade table whose row s maps every texel to s, or to the texel itself (s >= 100): the pixel
// shows the interpolated shade or the texel.
class ShadedTextureFill : public EngineTest {
protected:
    ShadedTextureFill() {
        uint8_t* shade = show::allocBlock(65535);
        for (int s = 0; s < 256; ++s) {
            for (int t = 0; t < 256; ++t) shade[s * 256 + t] = uint8_t(s >= 100 ? t : s);
        }
        show::program().ShadeTable = shade;
        byColumn = makeTexture([](int, int c) { return c; });
        std::fill(target, target + 64000, Background);
    }
    void drawRect(int16_t x0, int16_t x1, int16_t y0, int16_t y1, ShadedTexPoint a, ShadedTexPoint b) {
        // a: attributes on the top edge, b: on the bottom edge; left and right take them alike,
        // except the column, which runs from a.column at x0 to b.column at x1.
        const ShadedTexPoint points[5] = {{x0, y0, a.shade, a.column, a.row},
                                          {x1, y0, a.shade, b.column, a.row},
                                          {x1, y1, b.shade, b.column, b.row},
                                          {x0, y1, b.shade, a.column, b.row},
                                          {x0, y0, a.shade, a.column, a.row}};
        drawShadedTexturedPolygon(5, points, &byColumn);
    }
    gfx::Picture byColumn;
};

// A band whose near edge has shade 0 and far edge shade 32 darkens row by row, and its bottom row
// is drawn.
TEST_F(ShadedTextureFill, ShadeRampsDownTheBand) {
    drawRect(50, 150, 10, 42, {0, 0, 0, 0, 0}, {0, 0, 32, 0, 0});
    for (int y = 10; y <= 42; ++y) {
        EXPECT_EQ(pixel(50, y), y - 10) << y;
        EXPECT_EQ(pixel(150, y), y - 10) << y;
    }
    EXPECT_EQ(pixel(100, 43), Background);
    EXPECT_EQ(pixel(100, 9), Background);
    EXPECT_EQ(pixel(49, 20), Background);
    EXPECT_EQ(pixel(151, 20), Background);
}

TEST_F(ShadedTextureFill, ClippedAtTheScreenEdges) {
    struct Case {
        const char* what;
        int16_t x0, x1;
        int16_t column0, column1;  // texture columns at x0 and x1
        int firstColumn, lastColumn;
        uint8_t texelAtFirst;
    };
    const Case cases[] = {
        {"right part off: through column 319", 300, 340, 0, 40, 300, 319, 0},
        {"left part off: the corner's attributes at column 0", -100, 100, 0, 100, 0, 100, 0},
        {"left edge at column 319", 319, 340, 0, 20, -1, -1, 0},
        {"wholly left", -50, -1, 0, 20, -1, -1, 0},
        {"column 0 to 1", -10, 1, 0, 11, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(target, target + 64000, Background);
        drawRect(c.x0, c.x1, 60, 70, {0, 0, 120, c.column0, 0}, {0, 0, 120, c.column1, 0});
        for (int x = 0; x < 320; ++x) {
            const bool inside = c.firstColumn >= 0 && x >= c.firstColumn && x <= c.lastColumn;
            ASSERT_EQ(pixel(x, 65) != Background, inside) << x;
        }
        if (c.firstColumn >= 0) {
            EXPECT_EQ(pixel(c.firstColumn, 65), c.texelAtFirst);
        }
    }
}

TEST_F(ShadedTextureFill, TextureColumnsInterpolateAcrossSpans) {
    drawRect(10, 110, 100, 120, {0, 0, 110, 0, 0}, {0, 0, 110, 100, 0});
    for (int x = 10; x <= 110; x += 10) EXPECT_EQ(pixel(x, 110), x - 10) << x;
}

TEST_F(ShadedTextureFill, NeedsAShadeTable) {
    show::program().ShadeTable = nullptr;
    const ShadedTexPoint points[4] = {{0, 0}, {10, 0}, {0, 10}, {0, 0}};
    EXPECT_EQ(fatalMessageOf([&] { drawShadedTexturedPolygon(4, points, &byColumn); }), show::MsgInternalError);
}

}  // namespace
