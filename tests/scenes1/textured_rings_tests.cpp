// Textured rings: the growth table, the rings' start and flight, the first frames, and the whole
// scene (set-up then run) in virtual time with the built packs, silent and against the music.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "gfx/framebuffer.h"
#include "scenes1/textured_rings.h"
#include "scenes1/textured_rings_tunnel.h"
#include "show/fatal.h"
#include "show/program.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes1;
using testing_support::fatalMessageOf;

// What the main routine gives the scene.
const testing_support::SceneSetUp RingsSetUp = {.depthSortEntries = 3000, .textureEdgeTable = true};


class TexturedRings : public testing_support::SceneTest {
protected:
    TexturedRings() : SceneTest(RingsSetUp) {}
    TexturedRingsState& state() { return vars().texturedRings; }
    const uint8_t* frameBuffer() { return vars().FrameBuffer.pixels; }
    int drawnPixels() {
        const uint8_t* fb = frameBuffer();
        return int(std::count_if(fb, fb + 64000, [](uint8_t v) { return v != 0; }));
    }
};

TEST_F(TexturedRings, GrowthTable) {
    std::array<uint16_t, GrowthSteps> g{};
    fillGrowthTable(g);
    struct Case {
        int i;
        uint16_t expected;
    };
    // 59 x 59 x 27 = 93987 does not fit 16 bits and wraps (depths never reach it).
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{10, 54}, Case{30, 810}, Case{50, 6750}, Case{59, 28451}}) {
        EXPECT_EQ(g[size_t(c.i)], c.expected) << "G[" << c.i << "]";
    }
}

TEST_F(TexturedRings, RingsStartOnTheSinePathWithRandomSpreads) {
    startRings(state());
    struct Case {
        int ring, point;
        int16_t sinA, cosA, x0, y0, z, rx, ry;
    };
    // Point 12 (angle 383): (-255 x 10) >> 7 = -20 (an arithmetic shift, not -19).
    const Case cases[] = {
        {0, 0, 0, 256, 255, 100, 0, 22, 98},       {0, 4, 255, 3, 175, 119, 0, 36, 154},
        {0, 12, -255, -3, 174, 82, 0, 41, 148},    {3, 9, -95, -237, 97, 102, -15, 38, 135},
        {9, 15, -100, 235, 226, 106, -45, 40, 155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ring " + std::to_string(c.ring) + " point " + std::to_string(c.point));
        const RingPoint& p = state().rings[size_t(c.ring)][size_t(c.point)];
        EXPECT_EQ(p.sinA, c.sinA);
        EXPECT_EQ(p.cosA, c.cosA);
        EXPECT_EQ(p.x0, c.x0);
        EXPECT_EQ(p.y0, c.y0);
        EXPECT_EQ(p.x, c.x0);
        EXPECT_EQ(p.y, c.y0);
        EXPECT_EQ(p.z, c.z);
        EXPECT_EQ(p.rx, c.rx);
        EXPECT_EQ(p.ry, c.ry);
    }
    EXPECT_EQ(state().pathCounter, 160);
}

TEST_F(TexturedRings, PointsRestartOrSpreadByDepth) {
    struct Case {
        const char* what;
        int16_t swingShift;
        uint16_t pathCounter;
        int16_t z;
        int16_t x, y, zAfter, x0After, y0After;
        uint16_t pathAfter;
    };
    // A point with cos -255, sin -100, spreads 22 and 98, centre (100, 80), at (7, 9).
    const Case cases[] = {
        // (-2550 / 22 = -115, -1000 / 98 = -10, truncated); cosine[100] = 86, sine[100] = 241.
        {"restart, swing 3", 3, 99, 50, 66, 120, 0, 66, 120, 100},
        // The path counter wraps at 16 bits and is taken modulo 512: step 0.
        {"restart, swing 2, wrapped path", 2, 65535, 49, 173, 90, 0, 173, 90, 0},
        {"spread at depth 50", 3, 7, 48, -1122, -27, 50, 100, 80, 7},
        {"spread at depth 20", 3, 7, 18, 52, 76, 20, 100, 80, 7},
        {"waiting behind the far end", 3, 7, -3, 7, 9, -1, 100, 80, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexturedRingsState s;
        fillGrowthTable(s.growth);
        for (Ring& ring : s.rings) {
            for (RingPoint& p : ring) p.z = -100;  // every other point stays out of the way
        }
        s.rings[0][0] = RingPoint{-100, -255, 100, 80, 7, 9, c.z, 22, 98};
        s.swingShift = c.swingShift;
        s.pathCounter = c.pathCounter;
        moveRings(s);
        const RingPoint& p = s.rings[0][0];
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.z, c.zAfter);
        EXPECT_EQ(p.x0, c.x0After);
        EXPECT_EQ(p.y0, c.y0After);
        EXPECT_EQ(s.pathCounter, c.pathAfter);
    }
}

TEST_F(TexturedRings, RingsRestartEveryTwentySixFrames) {
    startRings(state());
    std::array<std::vector<int>, RingCount> restarts;
    for (int frame = 1; frame <= 100; ++frame) {
        std::array<int16_t, RingCount> before{};
        for (int r = 0; r < RingCount; ++r) before[size_t(r)] = state().rings[size_t(r)][0].z;
        moveRings(state());
        for (int r = 0; r < RingCount; ++r) {
            const int16_t z = state().rings[size_t(r)][0].z;
            if (before[size_t(r)] > 0 && z == 0) restarts[size_t(r)].push_back(frame);
            // Every point of a ring moves with its first.
            for (const RingPoint& p : state().rings[size_t(r)]) ASSERT_EQ(p.z, z);
        }
    }
    const int first[RingCount] = {26, 28, 31, 33, 36, 38, 41, 43, 46, 48};
    for (int r = 0; r < RingCount; ++r) {
        std::vector<int> expected;
        for (int f = first[r]; f <= 100; f += 26) expected.push_back(f);
        EXPECT_EQ(restarts[size_t(r)], expected) << "ring " << r;
    }
}

TEST_F(TexturedRings, NoJointUntilTheSecondRingArrives) {
    texturedRings(1);
    gfx::Picture& turned = state().texture;  // which texture the near rings take does not matter here
    ClearingBox box;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        moveRings(state());
        gfx::clearTarget(0);
        drawTunnel(state(), turned, box);
        if (frame < 3) {
            EXPECT_EQ(drawnPixels(), 0);
        } else {
            EXPECT_GT(drawnPixels(), 0);  // ring 1 at depth 1: the joint of rings 0 and 1
        }
        // No shaded joint yet: the clearing box still covers the screen.
        EXPECT_EQ(box.minX, 0);
        EXPECT_EQ(box.minY, 0);
        EXPECT_EQ(box.maxX, 320);
        EXPECT_EQ(box.maxY, 200);
    }
}

TEST_F(TexturedRings, SilentRunFliesFor1550TicksAndEndsWhite) {
    // Frames at 5 s, 20 s and 45 s into the run (the run starts at show time `begin`).
    const size_t blocks = machine().memory().liveBlocks();
    texturedRings(1);
    EXPECT_NE(vars().ShadeTable, nullptr);
    const uint32_t begin = machine().showTimeMs();
    display().snapshotAtShowTimes({begin + 5000, begin + 20000, begin + 45000});
    texturedRings(0);
    const uint32_t duration = machine().showTimeMs() - begin;
    // 10 + 1 fade writes, 1551 ticks at 30 Hz (51.7 s), then 6 fade writes.
    EXPECT_GE(duration, 51700u);
    EXPECT_LE(duration, 52100u);
    EXPECT_EQ(state().swingShift, 2);
    EXPECT_EQ(vars().ShadeTable, nullptr);
    EXPECT_EQ(state().texture.pixels, nullptr);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);  // texture, turned texture, shade table freed
    for (const platform::Rgb666& c : machine().video().colours()) ASSERT_EQ(c, (platform::Rgb666{63, 63, 63}));
    // Back at 60 Hz.
    const uint32_t ticks = vars().TickCounter.load();
    const uint32_t at = machine().showTimeMs();
    while (machine().showTimeMs() < at + 1000) machine().idle();
    EXPECT_NEAR(double(vars().TickCounter.load() - ticks), 60.0, 1.0);

    // The tunnel fills the screen: nearly every pixel drawn in the middle of the run.
    const std::vector<uint8_t>& mid = display().atShowTime(begin + 20000).pixels;
    ASSERT_EQ(mid.size(), 64000u);
    EXPECT_GT(std::count_if(mid.begin(), mid.end(), [](uint8_t v) { return v != 0; }), 50000);
    const std::map<uint32_t, uint64_t> expected = {
        {begin + 5000, 0x3f67c5b957959ac2ull},
        {begin + 20000, 0xb66092ac3e99b250ull},
        {begin + 45000, 0x8e788eb16f0b3f43ull},
    };
    EXPECT_EQ(display().showTimeHashes(), expected);
}

TEST_F(TexturedRings, MusicAtTheEndOrderStopsTheTunnelAtOnce) {
    playMusic().setOrder(28);
    texturedRings(1);
    const uint32_t begin = machine().showTimeMs();
    texturedRings(0);
    // Only the two fades: the screen stayed black behind them.
    EXPECT_LT(machine().showTimeMs() - begin, 400u);
    EXPECT_EQ(drawnPixels(), 0);
    const uint8_t* screen = machine().video().memory();
    EXPECT_EQ(std::count(screen, screen + 64000, uint8_t(0)), 64000);
}

TEST_F(TexturedRings, MusicEndsTheTunnelAndTheSceneWaitsForItsOrder) {
    // Order 28 arrives 10 s into the run.
    texturedRings(1);
    const uint32_t begin = machine().showTimeMs();
    playMusic().scheduleByShowTime({{0, 27}, {begin + 10000, 28}});
    texturedRings(0);
    const uint32_t duration = machine().showTimeMs() - begin;
    EXPECT_GE(duration, 10000u);
    EXPECT_LE(duration, 10200u);
    EXPECT_EQ(state().swingShift, 4);  // 10 s is 300 ticks: the swing never widened
}

TEST_F(TexturedRings, FailuresEndTheShow) {
    // The run without its set-up has no texture.
    EXPECT_EQ(fatalMessageOf([] { texturedRings(0); }), show::MsgInternalError);

    // No room for the turned texture (65536 bytes: 4096 paragraphs).
    {
        testing_support::SceneProgram fresh(RingsSetUp);
        texturedRings(1);
        platform::Memory& memory = fresh.machine().memory();
        memory.setCapParagraphs(memory.paragraphsInUse() + 4095);
        EXPECT_EQ(fatalMessageOf([] { texturedRings(0); }), show::MsgCantAllocMemory);
    }
    // No pack to read the texture from.
    testing_support::TestProgram missing(resources::ProgramId::PartOne, testing_support::makeTempDirectory());
    EXPECT_EQ(fatalMessageOf([] { texturedRings(1); }), show::MsgFilesCorrupted);
}

}  // namespace
