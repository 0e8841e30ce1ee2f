// The road: the growth table and ring set-up numbers, the rings' motion and rebirth, the slide,
// the scene's end without and with the music, and frames of the scene run alone.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes2/road.h"
#include "scenes2/road_rings.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::levelColours;

// A part-two program as the main routine leaves it for the road.
class Road : public testing_support::SceneTest {
protected:
    Road() : SceneTest({.program = resources::ProgramId::PartTwo, .depthSortEntries = 2600, .textureEdgeTable = true}) {}
    const uint8_t* screen() { return machine().video().memory(); }
    const platform::ColourTable& colours() { return machine().video().colours(); }
    const resources::SineTable& sines() { return show::program().sineTable; }

    // The scene as the part-two sequence runs it: with the planet picture loaded by the caller.
    void runScene() {
        gfx::loadPicture(background, "froad.fgd", 16);
        scenes2::roadScene(background);
    }
    gfx::Picture background;
};

TEST_F(Road, GrowthTableAndPointAngles) {
    const scenes2::RoadGrowthTable t = scenes2::buildRoadGrowthTable();
    const struct {
        int d;
        uint16_t size;
    } sizes[] = {{0, 0}, {1, 0}, {10, 54}, {30, 810}, {48, 5184}, {49, 5893}};
    for (const auto& c : sizes) EXPECT_EQ(t[size_t(c.d)], c.size) << "depth " << c.d;
    const int16_t angles[] = {0, 31, 63, 95, 127, 159, 191, 223};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(scenes2::roadPointAngle(k), angles[k]) << "point " << k;
}

TEST_F(Road, RingsAsTheySetUp) {
    const scenes2::RoadRings rings = scenes2::setUpRoadRings(sines());
    struct Case {
        int ring, point;
        int16_t baseX;
    };
    // Point k of ring r: (cosine[16 r + k + 1] >> 4) + ((dirX * 10) >> 5) + 160, shifts rounding down.
    const Case cases[] = {
        {0, 0, 255},  // 255 >> 4 = 15, 2560 >> 5 = 80
        {9, 7, 81},   // cosine[152] = -74 >> 4 = -5, -2350 >> 5 = -74
        {3, 4, 172},  // cosine[53] = 203 >> 4 = 12, dirX = cosine[127] = 3: 30 >> 5 = 0
    };
    for (const Case& c : cases) {
        const scenes2::RoadPoint& p = rings[size_t(c.ring)][size_t(c.point)];
        EXPECT_EQ(p.baseX, c.baseX) << c.ring << "/" << c.point;
        EXPECT_EQ(p.x, p.baseX);
        EXPECT_EQ(p.y, 66);
        EXPECT_EQ(p.baseY, 66);
        EXPECT_EQ(p.depth, -5 * c.ring);
        EXPECT_EQ(p.dirY, sines().sine[size_t(scenes2::roadPointAngle(c.point))]);
    }
}

TEST_F(Road, CentreLineAndSlide) {
    int16_t low = 0, high = 0;
    for (uint16_t e = 0; e <= 830; ++e) {
        const scenes2::RoadCentreLine line = scenes2::roadCentreLine(e, sines());
        low = std::min(low, line.swing);
        high = std::max(high, line.swing);
        EXPECT_EQ(line.tilt, -sines().sine[size_t((e + 50) & 511)]);
    }
    EXPECT_EQ(low, -57);
    EXPECT_EQ(high, 56);

    const struct {
        uint16_t e;
        int16_t dy;
    } slides[] = {{0, 200}, {1, 199}, {199, 1}, {200, 0}, {630, 0}, {631, 1}, {830, 200}};
    for (const auto& c : slides) EXPECT_EQ(scenes2::roadSlide(c.e), c.dy) << "tick " << c.e;
}

TEST_F(Road, RingsReachTheFarEndInTurnAndAreBornAgain) {
    scenes2::RoadRings rings = scenes2::setUpRoadRings(sines());
    const scenes2::RoadGrowthTable growth = scenes2::buildRoadGrowthTable();
    const scenes2::RoadRings setUp = rings;
    // The frame in which each ring first has a positive depth: ring 0 the first, ring 1 the third,
    // ring 9 the 23rd.
    std::array<int, 10> firstFrame{};
    for (int frame = 1; frame <= 400; ++frame) {
        const uint16_t e = uint16_t(3 * frame);  // any clock: rings move once per drawn frame
        scenes2::advanceRoadRings(rings, growth, e, sines());
        std::set<int16_t> depths;
        for (int r = 0; r < 10; ++r) {
            const scenes2::RoadRing& ring = rings[size_t(r)];
            depths.insert(ring[0].depth);
            for (const scenes2::RoadPoint& p : ring) ASSERT_EQ(p.depth, ring[0].depth);
            ASSERT_LE(ring[0].depth, 49);
            if (ring[0].depth > 0 && firstFrame[size_t(r)] == 0) firstFrame[size_t(r)] = frame;
            if (ring[0].depth < 0) {
                // Still waiting: the set-up position holds.
                for (int k = 0; k < 8; ++k) ASSERT_EQ(ring[size_t(k)].x, setUp[size_t(r)][size_t(k)].x);
            }
        }
        ASSERT_EQ(depths.size(), 10u) << "two rings at one depth in frame " << frame;
    }
    EXPECT_EQ(firstFrame[0], 1);
    EXPECT_EQ(firstFrame[1], 3);
    EXPECT_EQ(firstFrame[9], 23);

    // Ring 0 goes 2, 4 .. 48 and is born again in its 25th frame, on that frame's centre line.
    rings = setUp;
    for (int frame = 1; frame <= 24; ++frame) scenes2::advanceRoadRings(rings, growth, 0, sines());
    EXPECT_EQ(rings[0][3].depth, 48);
    // At depth 48 the point has opened by T / 8 and T / 16 pixels along its direction.
    EXPECT_EQ(rings[0][0].x, int16_t(setUp[0][0].baseX + ((5184 * 256) >> 11)));
    const uint16_t e = 100;
    scenes2::advanceRoadRings(rings, growth, e, sines());
    const scenes2::RoadCentreLine line = scenes2::roadCentreLine(e, sines());
    for (int k = 0; k < 8; ++k) {
        const scenes2::RoadPoint& p = rings[0][size_t(k)];
        EXPECT_EQ(p.depth, 0);
        EXPECT_EQ(p.x, 160 + line.swing - 8 * k) << "point " << k;
        EXPECT_EQ(p.y, 66 - ((k * line.tilt) >> 7) - (sines().sine[size_t(2 * e)] >> 3)) << "point " << k;
        EXPECT_EQ(p.baseX, p.x);
        EXPECT_EQ(p.baseY, p.y);
    }
}

TEST_F(Road, SilentRunEndsAfterTick830OnTheBackground) {
    const uint32_t before = ticks();
    gfx::loadPicture(background, "froad.fgd", 16);
    const size_t blocks = machine().memory().liveBlocks();
    scenes2::roadScene(background);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);
    // The 15-step fade-in, then ticks 0 .. 830 drawn and tick 831 ends the loop.
    const uint32_t elapsed = ticks() - before;
    EXPECT_GE(elapsed, 831u);
    EXPECT_LE(elapsed, 831u + 16);
    EXPECT_TRUE(std::equal(background.pixels, background.pixels + 64000, screen()));
    EXPECT_EQ(colours(), levelColours(background.palette, 1, 1));
    EXPECT_EQ(show::program().ShadeTable, nullptr);
}

TEST_F(Road, MusicEndsTheRoadAtOrderEight) {
    // Order 8 at tick 400: the road stops there.
    const uint32_t base = ticks();
    playMusic().scheduleByTick({{0, 7}, {base + 400, 8}});
    runScene();
    EXPECT_GE(ticks() - base, 400u);
    EXPECT_LE(ticks() - base, 401u);
    EXPECT_TRUE(std::equal(background.pixels, background.pixels + 64000, screen()));
}

TEST_F(Road, AfterTick830TheRoadWaitsForOrderEight) {
    const uint32_t base = ticks();
    playMusic().scheduleByTick({{0, 7}, {base + 1200, 8}});
    runScene();
    EXPECT_GE(ticks() - base, 1200u);
    EXPECT_LE(ticks() - base, 1201u);
}

TEST_F(Road, FramesOfTheSceneRunAlone) {
    // Rising, in place (two moments), sinking.
    display().snapshotAtTicks({120, 300, 520, 700});
    runScene();
    const std::map<uint32_t, uint64_t> expected = {{120, 0xbc3513247a79e9a0ull},
                                                   {300, 0x75ea72207d170d36ull},
                                                   {520, 0x0df8e61971c0e155ull},
                                                   {700, 0xfbe205c1d45576bdull}};
    EXPECT_EQ(display().tickHashes(), expected);
}

}  // namespace
