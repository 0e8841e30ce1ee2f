/*
 * Checks picture drawing, flat polygon filling, block copies and fills, and retrace waiting by
 * looking at the bytes and clock values they leave behind. Most drawing tests create a Canvas,
 * which starts a test program and makes its own zeroed buffer the draw target, then draw once and
 * compare single pixels and the number of nonzero bytes. The drawing calls share the program's
 * state, such as the target and the current colour, so each case takes a new Canvas to start from
 * a blank buffer. The retrace tests run on the test machine's clock instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "gfx/polygon_fill.h"
#include "platform/display.h"
#include "show/program.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::TestProgram;

// A drawing target of 64 KB filled with 0, and a picture whose pixel (x, y) is 1 + x + 7y (mod 250).
struct Canvas {
    // Declared first so that the program exists before the constructor body sets the draw target
    // and allocates the sprite, and is destroyed only after both buffers.
    TestProgram t;
    // A 320 x 200 picture takes 64000 bytes, so 1536 bytes remain behind it. painted() counts
    // these as well, which exposes writes just below the last row.
    std::vector<uint8_t> target = std::vector<uint8_t>(65536, 0);
    gfx::Picture sprite;
    explicit Canvas(uint16_t w = 64, uint16_t h = 54, resources::ProgramId id = resources::ProgramId::PartOne)
        : t(id) {
        gfx::setDrawTarget(target.data());
        gfx::allocPicture(sprite, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sprite.pixels[y * w + x] = spriteAt(x, y);
    }
    // Values run from 1 to 250 and are never 0, so a drawn pixel always differs from the empty
    // target. Pixel (5, 68), for example, is 1 + 481 % 250 = 232.
    static uint8_t spriteAt(int x, int y) { return uint8_t(1 + (x + 7 * y) % 250); }
    uint8_t at(int x, int y, int pitch = 320) const { return target[size_t(y * pitch + x)]; }
    int painted() const { return int(std::count_if(target.begin(), target.end(), [](uint8_t v) { return v != 0; })); }
};

TEST(DrawPicture, ClipsToTheScreen) {
    struct Case { const char* what; int16_t x, y; int painted; int sx, sy; int dx, dy; };
    // sx, sy is the sprite pixel expected at screen position dx, dy. At y = -50 the 54-row sprite
    // keeps 4 rows, and its row 50 lands on row 0. The "wholly" cases lie exactly against an edge,
    // where one pixel more would show.
    const Case cases[] = {
        {"left edge", -10, 0, 54 * 54, 10, 0, 0, 0},
        {"right edge", 300, 0, 20 * 54, 0, 0, 300, 0},
        {"bottom edge", 0, 180, 64 * 20, 0, 0, 0, 180},
        {"top edge", 5, -50, 64 * 4, 0, 50, 5, 0},
        {"wholly left", -64, 0, 0, 0, 0, 0, 0},
        {"wholly above", 0, -54, 0, 0, 0, 0, 0},
        {"wholly right", 320, 0, 0, 0, 0, 0, 0},
        {"wholly below", 0, 200, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas k;
        gfx::drawPicture(0, c.x, c.y, k.sprite, 0);
        EXPECT_EQ(k.painted(), c.painted);
        if (c.painted) {
            EXPECT_EQ(k.at(c.dx, c.dy), Canvas::spriteAt(c.sx, c.sy));
        }
    }
}

// Pictures wider than the screen (damaged ones) still stop at its right edge, wherever they start:
// each row covers at most columns 0 .. 319 of its own row.
TEST(DrawPicture, RowsOfAWidePictureStopAtTheRightEdge) {
    struct Case { const char* what; uint16_t w, h; int16_t x, y; int columns; int firstSourceColumn; };
    const Case cases[] = {
        {"2000 x 1 at (-1, 199)", 2000, 1, -1, 199, 320, 1},
        {"400 x 3 at (-50, 10)", 400, 3, -50, 10, 320, 50},
        {"400 x 3 at (10, 10)", 400, 3, 10, 10, 310, 0},
        {"330 x 2 at (-5, 0)", 330, 2, -5, 0, 320, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas k(c.w, c.h);
        gfx::drawPicture(0, c.x, c.y, k.sprite, 0);
        // The total catches what the two pixel checks can't: a last row running past column 319
        // would add painted bytes. For 400 x 3 at (10, 10) it must be 310 x 3 = 930.
        EXPECT_EQ(k.painted(), c.columns * c.h);
        const int firstColumn = std::max<int>(c.x, 0);
        for (int row = 0; row < c.h; ++row) {
            EXPECT_EQ(k.at(firstColumn, c.y + row), Canvas::spriteAt(c.firstSourceColumn, row));
            EXPECT_EQ(k.at(319, c.y + row), Canvas::spriteAt(c.firstSourceColumn + c.columns - 1, row));
        }
    }
}

TEST(DrawPicture, TheColumnsOfAClippedSpriteLineUp) {
    Canvas k;
    gfx::drawPicture(0, -10, 3, k.sprite, 0);
    for (int x = 0; x < 54; ++x) EXPECT_EQ(k.at(x, 3), Canvas::spriteAt(x + 10, 0)) << x;
    EXPECT_EQ(k.at(54, 3), 0);
}

// The sprite has 125 rows, but only 200 - 131 = 69 fit above the clip limit, although a 256 x 256
// texture would have room for the rest.
TEST(DrawPicture, PartTwoPastesIntoA256WideTexture) {
    Canvas k(120, 125, resources::ProgramId::PartTwo);
    gfx::drawPicture(1, 0, 131, k.sprite, 0);
    // Rows 0..68 go to texture rows 131..199, 256 bytes apart; the clip window stays 320 x 200.
    EXPECT_EQ(k.at(5, 131, 256), Canvas::spriteAt(5, 0));
    EXPECT_EQ(k.at(5, 199, 256), Canvas::spriteAt(5, 68));
    EXPECT_EQ(k.painted(), 120 * 69);
}

TEST(DrawPicture, PartOneIgnoresThePitchMode) {
    Canvas k;
    gfx::drawPicture(1, 0, 1, k.sprite, 0);
    // Byte 323 tells the two pitches apart: it is column 3 of row 1 at 320 bytes per row, but
    // column 67 at 256, beyond the 64-column sprite and therefore still 0.
    EXPECT_EQ(k.at(3, 1), Canvas::spriteAt(3, 0));
}

TEST(DrawPicture, ThePaletteIsSetEvenWhenNothingShows) {
    Canvas k;
    k.sprite.palette = k.target.data() + 1000;  // any 768 bytes
    // The first palette byte is the red part of colour 0. Video colours hold 6 bits, so 252
    // arrives as 252 / 4 = 63. Column 400 keeps the whole picture off the screen.
    k.target[1000] = 252;
    const uint64_t writes = k.t.machine().video().colourWrites();
    gfx::drawPicture(0, 400, 0, k.sprite, 1);
    EXPECT_EQ(k.t.machine().video().colourWrites(), writes + 1);
    EXPECT_EQ(k.t.machine().video().colours()[0].r, 63);
}

// Repeats the first point at the end, because fillPolygon traces edges only between neighbouring
// points. The count passed on includes the repeat: a triangle has 4. The list must not be empty.
std::vector<gfx::FlatVertex> closed(std::initializer_list<gfx::FlatVertex> points) {
    std::vector<gfx::FlatVertex> v(points);
    v.push_back(v.front());
    return v;
}

TEST(FillPolygon, FillsSpansBetweenTheEdges) {
    Canvas k;
    show::program().currentColour = 0x0107;  // only the low byte is drawn
    // The slanted edge runs from column 20 in row 10 to column 10 in row 20. Both ends of a span
    // are drawn, so row 10 covers columns 10 .. 20 and column 21 stays empty.
    const auto tri = closed({{10, 10}, {10, 20}, {20, 10}});  // (row, column)
    gfx::fillPolygon(int16_t(tri.size()), tri.data());
    EXPECT_EQ(k.at(10, 10), 7);
    EXPECT_EQ(k.at(20, 10), 7);
    EXPECT_EQ(k.at(15, 12), 7);
    EXPECT_EQ(k.at(21, 10), 0);
    EXPECT_EQ(k.at(10, 20), 0);  // the bottom corner is a single column: not drawn
    EXPECT_EQ(k.at(10, 9), 0);
}

TEST(FillPolygon, ClipsAtTheScreenEdges) {
    // A left of -1 means that nothing may be painted anywhere, and row is then not used. Otherwise
    // the whole row is compared, so pixels outside left .. right must still be 0.
    struct Case { const char* what; std::vector<gfx::FlatVertex> v; int row; int left; int right; };
    const Case cases[] = {
        {"left of the screen", closed({{0, -50}, {0, 100}, {40, 100}, {40, -50}}), 20, 0, 100},
        {"right of the screen", closed({{0, 200}, {0, 400}, {40, 400}, {40, 200}}), 20, 200, 319},
        {"wholly above", closed({{-30, 10}, {-30, 50}, {-5, 50}}), 0, -1, -1},
        {"wholly below", closed({{210, 10}, {210, 50}, {250, 50}}), 199, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas k;
        show::program().currentColour = 9;
        gfx::fillPolygon(int16_t(c.v.size()), c.v.data());
        if (c.left < 0) {
            EXPECT_EQ(k.painted(), 0);
            continue;
        }
        for (int x = 0; x < 320; ++x) {
            EXPECT_EQ(k.at(x, c.row), (x >= c.left && x <= c.right) ? 9 : 0) << x;
        }
    }
}

TEST(FillPolygon, WithoutTheClosingPointTheLastEdgeIsNotTraced) {
    // A diamond (row, column): top (10, 100), right (60, 150), bottom (110, 100), left (60, 50). Its
    // last edge, from the left corner back to the top, bounds the upper half on the left.
    const gfx::FlatVertex closed[] = {{10, 100}, {60, 150}, {110, 100}, {60, 50}, {10, 100}};
    // With 4 points the same array stops at the left corner, leaving three edges. In row 35 the
    // closed diamond spans columns 75 .. 125, so both columns checked there lie inside it.
    for (const int16_t count : {5, 4}) {
        SCOPED_TRACE(count);
        Canvas k;
        show::program().currentColour = 5;
        gfx::fillPolygon(count, closed);
        EXPECT_EQ(k.at(100, 85), 5);  // the lower half has both its edges either way
        EXPECT_EQ(k.at(80, 85), 5);
        // Open, only the upper right edge bounds rows 11 .. 59: one-column spans, not drawn.
        EXPECT_EQ(k.at(100, 35), count == 5 ? 5 : 0);
        EXPECT_EQ(k.at(124, 35), count == 5 ? 5 : 0);
    }
}

TEST(FrameBuffer, CopiesAndFillsTouchExactlyTheirBytes) {
    Canvas k;
    // Lengths below, at and between multiples of four, plus zero. The destination has 16 bytes, so
    // a copy rounded up to whole dwords would show as too high a count.
    for (uint16_t n : {1, 2, 3, 4, 5, 7, 0}) {
        std::vector<uint8_t> src(16, 0xAA), dst(16, 0);
        gfx::copyBytes(dst.data(), src.data(), n);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 0xAA), n) << n;
    }
    // The count is in dwords, not bytes, and a negative one fills nothing.
    for (int16_t n : {int16_t(0), int16_t(-3), int16_t(2)}) {
        std::vector<uint32_t> dst(4, 0);
        gfx::fillDwords(reinterpret_cast<uint8_t*>(dst.data()), 0x01020304u, n);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 0x01020304u), std::max<int>(n, 0)) << n;
    }
    gfx::fillRect(3, 10, 10, 10, 20);  // empty width
    gfx::fillRect(3, 10, 10, 20, 10);  // empty height
    EXPECT_EQ(k.painted(), 0);
    // Right and bottom are exclusive: columns 10 .. 19 and rows 10 .. 11 make 20 pixels, with (19,
    // 11) the last.
    gfx::fillRect(3, 10, 10, 20, 12);
    EXPECT_EQ(k.painted(), 20);
    EXPECT_EQ(k.at(19, 11), 3);
    std::vector<uint8_t> copy(65536, 0);
    gfx::copyRect(copy.data(), k.target.data(), 0, 0, 320, 200);
    EXPECT_EQ(copy[11 * 320 + 19], 3);
}

// Clearing stores its colour in the low byte of currentColour and leaves the high byte, so 0x013E
// becomes 0x0100. Later drawing therefore uses the clear colour until another is set.
TEST(FrameBuffer, ClearKeepsTheHighByteOfTheCurrentColour) {
    Canvas k;
    show::program().currentColour = 0x013E;
    gfx::clearTarget(0);
    EXPECT_EQ(show::program().currentColour, 0x0100);
}

TEST(FrameBuffer, GraphicsModeTargetsTheScreen) {
    TestProgram t;
    show::program().currentColour = 0x0200;
    show::program().gouraudTwoSided = 1;
    gfx::setGraphicsMode();
    EXPECT_EQ(show::program().currentColour, 0x02FF);
    EXPECT_EQ(show::program().gouraudTwoSided, 0);
    gfx::clearTarget(4);  // paints video memory directly
    EXPECT_EQ(t.machine().video().memory()[63999], 4);
    std::vector<uint8_t> frame(64000, 6);
    // Left equals right, so the rectangle is empty and the 4 at its corner has to survive. The
    // full frame copied afterwards does replace it.
    gfx::presentRect(frame.data(), 5, 5, 5, 9);
    EXPECT_EQ(t.machine().video().memory()[5 * 320 + 5], 4);
    gfx::presentFrame(frame.data());
    EXPECT_EQ(t.machine().video().memory()[0], 6);
}

// A display that takes 2 ms to show every other refresh, as a busy host may: the waits that idle
// through it see the clock only after the retrace bit (up for about 1 ms) has fallen again.
struct SlowDisplay : platform::Display {
    platform::Clock* clock = nullptr;
    uint64_t shown = 0;
    // Odd refreshes, starting with the first, hold the caller until 2 ms of timer ticks have
    // passed; even ones return at once. The clock pointer is used without a check, so it must be
    // set before the display is added.
    void refresh(const platform::Video&, uint64_t) override {
        if (++shown % 2 == 0) return;
        const uint64_t until = clock->now() + platform::TimerInputHz / 500;
        while (clock->now() < until) clock->waitForNextEvent();
    }
};

TEST(FrameBuffer, WaitRetraceReturnsOncePerRefreshEvenWhenWokenLate) {
    TestProgram t;
    auto display = std::make_unique<SlowDisplay>();
    display->clock = &t.machine().clock();
    t.machine().addDisplay(std::move(display));
    gfx::waitRetrace();
    const uint64_t first = t.machine().clock().refreshNumber();
    // Over 70 waits about half the refreshes are slow. Each return must be exactly one refresh
    // after the last: a wait that relied on seeing the retrace bit would miss the slow ones and
    // skip a number.
    for (int i = 1; i <= 70; ++i) {
        gfx::waitRetrace();
        ASSERT_EQ(t.machine().clock().refreshNumber(), first + uint64_t(i)) << "return " << i;
    }
}

// The first wait returns while the retrace is still on. A second call straight away must not take
// that same retrace as its answer, or a loop drawing one frame per wait would run through several
// in one refresh.
TEST(FrameBuffer, WaitRetraceDuringARetraceWaitsForTheNextOne) {
    TestProgram t;
    gfx::waitRetrace();
    const uint64_t first = t.machine().clock().refreshNumber();
    EXPECT_TRUE(t.machine().clock().inRetrace());
    gfx::waitRetrace();
    EXPECT_EQ(t.machine().clock().refreshNumber(), first + 1);
}

}  // namespace
