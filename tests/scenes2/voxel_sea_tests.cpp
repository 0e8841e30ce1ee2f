// The voxel sea: the span filler's worked cases, whole frames over made-up maps, the height-map
// load's failures, and the scene run alone (silent and with the music's end order).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "scenes2/voxel_sea.h"
#include "show/timer.h"
#include "tests/support/scene_fixture.h"

namespace {

using scenes2::SeaRenderState;

// A part-two program as the main routine leaves it for the voxel sea: the texture edge table, no
// depth-sort buffer.
class VoxelSeaTest : public testing_support::SceneTest {
protected:
    VoxelSeaTest() : SceneTest({.program = resources::ProgramId::PartTwo, .textureEdgeTable = true}) {}
};

// Column buffers with guard entries on both sides, so a write left of column 0 or right of 319
// shows up.
struct Columns {
    static constexpr int Guard = 8;
    std::array<int16_t, 320 + 2 * Guard> top{}, shade{};
    Columns(int16_t topValue, int16_t shadeValue) {
        top.fill(-7777), shade.fill(-7777);
        std::fill(top.begin() + Guard, top.end() - Guard, topValue);
        std::fill(shade.begin() + Guard, shade.end() - Guard, shadeValue);
    }
    int16_t* topAt0() { return top.data() + Guard; }
    int16_t* shadeAt0() { return shade.data() + Guard; }
    bool guardsIntact() const {
        auto intact = [](const auto& a) {
            return std::all_of(a.begin(), a.begin() + Guard, [](int16_t v) { return v == -7777; }) &&
                   std::all_of(a.end() - Guard, a.end(), [](int16_t v) { return v == -7777; });
        };
        return intact(top) && intact(shade);
    }
};

class SeaSpan : public VoxelSeaTest {
protected:
    uint8_t pixel(int x, int y) const { return show::program().FrameBuffer.pixels[y * 320 + x]; }
    SeaRenderState stateAt(Columns& k, int16_t prevX, int16_t prevY, int32_t prevColour, int16_t colour) {
        SeaRenderState s;
        s.colTop = k.topAt0();
        s.colShade = k.shadeAt0();
        s.prevX = prevX, s.prevY = prevY, s.prevColour = prevColour, s.colour = colour;
        return s;
    }
};

TEST_F(SeaSpan, FillsEachColumnUpToTheSurfaceWithAGradientFromItsLastColour) {
    Columns k(199, 20);
    SeaRenderState s = stateAt(k, 10, 100, 50, 90);
    scenes2::seaSpan(s, 14, 96);
    // Column 10: rows 199 up to 101 from colour 20 towards 50 (8.8 steps of 7680 / 99 = 77).
    EXPECT_EQ(pixel(10, 199), 20);
    EXPECT_EQ(pixel(10, 101), (20 * 256 + 0x7F + 98 * 77) >> 8);  // 49
    EXPECT_EQ(pixel(10, 100), 0);
    // Column 11: one row higher, towards 60 (steps of 102).
    EXPECT_EQ(pixel(11, 100), (20 * 256 + 0x7F + 99 * 102) >> 8);  // 59
    const int16_t tops[] = {100, 99, 98, 97}, shades[] = {50, 60, 70, 80};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(k.topAt0()[10 + c], tops[c]) << c;
        EXPECT_EQ(k.shadeAt0()[10 + c], shades[c]) << c;
    }
    EXPECT_EQ(pixel(14, 199), 0);
    EXPECT_EQ(s.prevX, 14);
    EXPECT_EQ(s.prevY, 97);  // the row stepped to the last column filled, not the point itself
}

TEST_F(SeaSpan, EdgeCases) {
    struct Case {
        const char* what;
        int16_t prevX, prevY, colour, x, y;
        int16_t coveredTop;                   // colTop of every column before the span
        std::vector<int> columns;             // columns whose buffers change
        std::vector<int16_t> tops, shades;    // their entries afterwards
        int16_t endPrevX, endPrevY;
    };
    const Case cases[] = {
        {"already covered higher: only the colour is kept", 10, 100, 90, 14, 96, 50,
         {10, 11, 12, 13}, {50, 50, 50, 50}, {50, 60, 70, 80}, 14, 97},
        {"columns left of 0 are stepped through", -5, 100, 130, 3, 92, 199,
         {0, 1, 2}, {95, 94, 93}, {100, 110, 120}, 3, 93},
        {"a point above the screen counts as row 0", 0, 10, 50, 4, -50, 199,
         {0, 1, 2, 3}, {10, 7, 5, 2}, {50, 50, 50, 50}, 4, 2},
        {"the span stops at column 320", 316, 100, 50, 330, 100, 199,
         {316, 317, 318, 319}, {100, 100, 100, 100}, {50, 50, 50, 50}, 320, 100},
        {"a point left of the screen is ignored", -10, 100, 50, -3, 50, 199, {}, {}, {}, -10, 100},
        {"nothing after column 320 was reached", 320, 100, 50, 340, 50, 199, {}, {}, {}, 320, 100},
        // No column lies between them (and no slope can be had over zero columns).
        {"a point in the previous point's column", 10, 100, 50, 10, 50, 199, {}, {}, {}, 10, 100},
        {"a point left of the previous point", 10, 100, 50, 8, 50, 199, {}, {}, {}, 10, 100},
    };
    for (const Case& c : cases) {
        Columns k(c.coveredTop, 20);
        const Columns before = k;
        SeaRenderState s = stateAt(k, c.prevX, c.prevY, 50, c.colour);
        scenes2::seaSpan(s, c.x, c.y);
        EXPECT_TRUE(k.guardsIntact()) << c.what;
        for (int col = 0; col < 320; ++col) {
            const auto at = std::find(c.columns.begin(), c.columns.end(), col);
            const size_t g = size_t(col + Columns::Guard);
            if (at == c.columns.end()) {
                EXPECT_EQ(k.top[g], before.top[g]) << c.what << " column " << col;
                EXPECT_EQ(k.shade[g], before.shade[g]) << c.what << " column " << col;
            } else {
                const size_t i = size_t(at - c.columns.begin());
                EXPECT_EQ(k.top[g], c.tops[i]) << c.what << " column " << col;
                EXPECT_EQ(k.shade[g], c.shades[i]) << c.what << " column " << col;
            }
        }
        EXPECT_EQ(s.prevX, c.endPrevX) << c.what;
        EXPECT_EQ(s.prevY, c.endPrevY) << c.what;
    }
}

// Whole frames over made-up height maps, into the FrameBuffer.
class SeaFrame : public VoxelSeaTest {
protected:
    SeaFrame() : heights(65536, 100) {}
    std::vector<uint8_t> heights;
    std::array<int16_t, 320> colTop{}, colShade{};

    std::vector<uint8_t> draw(SeaRenderState& s, int16_t f) {
        colTop.fill(199);
        gfx::clearTarget(0);
        scenes2::drawSeaFrame(s, scenes2::SeaCentreColumn, f);
        const uint8_t* fb = show::program().FrameBuffer.pixels;
        return std::vector<uint8_t>(fb, fb + gfx::ScreenBytes);
    }
    SeaRenderState fresh(int16_t shade = scenes2::SeaFirstColumnShade) {
        colShade.fill(shade);
        SeaRenderState s;
        s.heights = heights.data();
        s.colTop = colTop.data();
        s.colShade = colShade.data();
        return s;
    }
};

TEST_F(SeaFrame, FlatSeaReachesUpToTheFarthestRow) {
    // The farthest row (z = 109) lies at 10 + (280 - H) * 32 / 109; every column is sea below it.
    struct Case { uint8_t height; int firstSeaRow; };
    const Case cases[] = {{2, 92}, {100, 63}, {250, 19}};
    for (const Case& c : cases) {
        std::fill(heights.begin(), heights.end(), c.height);
        SeaRenderState s = fresh();
        const std::vector<uint8_t> frame = draw(s, 1);
        for (int x = 0; x < 320; ++x) {
            int top = 200;
            while (top > 0 && frame[size_t((top - 1) * 320 + x)] != 0) --top;
            ASSERT_EQ(top, c.firstSeaRow) << "height " << int(c.height) << " column " << x;
            ASSERT_TRUE(std::all_of(frame.begin(), frame.begin() + top * 320, [](uint8_t b) { return b == 0; }));
        }
    }
}

TEST_F(SeaFrame, OffsetsPastFFFDReadFFFD) {
    // At frames 206 and 207, map row 0 is drawn at n = 50 and 49: the row's first point (the start of
    // its first span) reads offset FFFE or FFFF, which count as FFFD. With t = 0 the drifting copies
    // read rows 127 and 177 at those offsets, far from the rows drawn.
    for (const int16_t f : {206, 207}) {
        std::fill(heights.begin(), heights.end(), 100);
        SeaRenderState flatState = fresh();
        const std::vector<uint8_t> flat = draw(flatState, f);
        heights[0xFFFE] = heights[0xFFFF] = 250;
        SeaRenderState clampedState = fresh();
        EXPECT_EQ(draw(clampedState, f), flat) << "frame " << f;
        heights[0xFFFD] = 250;
        SeaRenderState raisedState = fresh();
        EXPECT_NE(draw(raisedState, f), flat) << "frame " << f;
    }
}

TEST(SeaHeightMap, ReadsTheMapAndReportsADamagedOrMissingFile) {
    const std::string dir = testing_support::makeTempDirectory();
    struct Case { const char* what; bool writePack; long truncateAfterMapStart; uint64_t capSlack; std::string message; };
    const Case cases[] = {
        {"complete", true, -1, 1 << 22, ""},
        {"no program file", false, -1, 1 << 22, std::string(show::MsgFilesCorrupted)},
        {"the file ends inside the map", true, 40000, 1 << 22, std::string(show::MsgFilesCorrupted)},
        {"no memory for the map", true, -1, 100, std::string(show::MsgCantAllocMemory)},
    };
    std::vector<uint8_t> map(65536);
    for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(i * 31 + (i >> 8));
    for (const Case& c : cases) {
        std::filesystem::remove(dir + "/kalmora.dat");
        testing_support::TestProgram t(resources::ProgramId::PartTwo, dir);
        if (c.writePack) {
            const long cut = c.truncateAfterMapStart < 0 ? -1 : resources::resourceOffset(18) + c.truncateAfterMapStart;
            testing_support::writeTestPack(dir, resources::ProgramId::PartTwo, {{18, map}}, cut);
        }
        t.machine().memory().setCapParagraphs(t.machine().memory().paragraphsInUse() + c.capSlack);
        gfx::Picture heightMap;
        EXPECT_EQ(testing_support::fatalMessageOf([&] { scenes2::loadSeaHeightMap(heightMap); }), c.message) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(std::equal(map.begin(), map.end(), heightMap.pixels)) << c.what;
            EXPECT_EQ(heightMap.width, 256);
            EXPECT_NE(heightMap.palette, nullptr);
        }
    }
    std::filesystem::remove_all(dir);
}

class VoxelSeaScene : public VoxelSeaTest {
protected:
    platform::SceneRecord run() { return runMarked(scenes2::voxelSeaScene); }
    void expectBlackAt60Hz() {
        const uint8_t* screen = machine().video().memory();
        EXPECT_TRUE(std::all_of(screen, screen + gfx::ScreenBytes, [](uint8_t b) { return b == 0; }));
        for (const platform::Rgb666& c : machine().video().colours()) ASSERT_EQ(c, platform::Rgb666{});
        EXPECT_EQ(machine().clock().timerDivisor(), show::timerDivisorFor(60));
    }
};

TEST_F(VoxelSeaScene, SilentFlightLasts251TicksAt20Hz) {
    const uint32_t start = showTimeMs();
    display().snapshotAtShowTimes({start + 2000, start + 9000});
    const size_t blocks = machine().memory().liveBlocks();

    const platform::SceneRecord r = run();
    EXPECT_EQ(r.frames, 251u + 2u);  // one per tick 0..250, and the two black screens
    // 250 ticks at 20 Hz, the start-up's palette writes and the 15-step fade.
    EXPECT_GE(r.endMs - r.startMs, 12500u + 16 * 14);
    EXPECT_LE(r.endMs - r.startMs, 12500u + 16 * 15 + 100);
    expectBlackAt60Hz();
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);
    const std::map<uint32_t, uint64_t> expected = {{start + 2000, 0x482e7a4ff23dec7dull},
                                                   {start + 9000, 0x10ca9f8b45b04070ull}};
    EXPECT_EQ(display().showTimeHashes(), expected);
}

TEST_F(VoxelSeaScene, MusicEndOrderEndsTheFlightOrIsWaitedFor) {
    struct Case { uint32_t orderAtMs; uint32_t minFrames, maxFrames, minMs, maxMs; };
    const Case cases[] = {
        {3000, 55, 64, 3000, 3400},      // order 30 after 3 s: the flight stops there
        {20000, 253, 253, 20000, 20400},  // after 20 s: the whole flight, then the wait
    };
    for (const Case& c : cases) {
        playMusic().scheduleByShowTime({{0, 29}, {showTimeMs() + c.orderAtMs, 30}});
        const platform::SceneRecord r = run();
        EXPECT_GE(r.frames, c.minFrames) << c.orderAtMs;
        EXPECT_LE(r.frames, c.maxFrames) << c.orderAtMs;
        EXPECT_GE(r.endMs - r.startMs, c.minMs) << c.orderAtMs;
        EXPECT_LE(r.endMs - r.startMs, c.maxMs) << c.orderAtMs;
        expectBlackAt60Hz();
    }
}

}  // namespace
