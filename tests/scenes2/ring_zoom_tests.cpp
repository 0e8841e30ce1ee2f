// Ring zoom: the rings' rectangles and the shared angle, the texture scroll wrapping round its
// block, the 30 Hz frame loop (401 frames without sound, music order 14 with it), the 60 Hz wait
// and what the scene leaves behind, and frames of the shipped picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/scene_log.h"
#include "scenes2/ring_zoom.h"
#include "show/fatal.h"
#include "show/timer.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::SceneProgram;

const testing_support::SceneSetUp PartTwo = {.program = resources::ProgramId::PartTwo};

TEST(RingZoom, RingShapes) {
    struct Case {
        int32_t m, width, height;
        int16_t centreX, centreY;
    };
    const Case cases[] = {
        {0, 135, -1099, 76, 0},   {1, 139, -1090, 75, 6},  {50, 285, -384, 66, 300},
        {70, 299, -3, 58, 420},   // the last mirrored ring
        {71, 299, 15, 57, 426},   {99, 269, 538, 41, 594},
    };
    for (const Case& c : cases) {
        const scenes2::RingShape s = scenes2::ringShape(c.m);
        EXPECT_EQ(s.width, c.width) << c.m;
        EXPECT_EQ(s.height, c.height) << c.m;
        EXPECT_EQ(s.centreX, c.centreX) << c.m;
        EXPECT_EQ(s.centreY, c.centreY) << c.m;
    }
}

TEST(RingZoom, TheAngleSwingsBetweenMinusAndPlus200Degrees) {
    struct Case {
        int32_t n;
        double angle;
    };
    const Case cases[] = {{0, 0}, {1, 5.9991}, {52, 199.9883}, {100, 28.2240}, {157, -199.9994}, {400, -107.3146}};
    for (const Case& c : cases) EXPECT_NEAR(scenes2::ringAngle(c.n), c.angle, 1e-4) << c.n;
}

TEST(RingZoom, TheScrollWrapsRoundThePictureSeamlessly) {
    // Texture row v holds the value v, so moving the base by k frames of five rows lowers every
    // sample by 5k (mod 256), also after the base has gone round the block (51.2 frames).
    std::vector<uint8_t> texture(65536);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint8_t(i >> 8);
    auto table = std::make_unique<scenes1::DistanceTable>();
    scenes1::buildDistanceTable(*table, 80, 50);
    scenes1::ViewRecord records[100];
    std::vector<uint8_t> still(64000), moved(64000);
    scenes2::drawRingZoom(records, *table, texture.data(), 37, 0, still.data());
    for (int k : {1, 51, 52, 103}) {
        scenes2::drawRingZoom(records, *table, texture.data(), 37, uint16_t(-1280 * k), moved.data());
        for (int i = 0; i < 32000; ++i) {
            ASSERT_EQ(moved[size_t(i)], uint8_t(still[size_t(i)] - 5 * k)) << "after " << k << " frames, byte " << i;
        }
    }
}

// The timer divisor at each refresh (by show time since the watch began) and whether the display
// was in the 100-row mode.
struct RateWatch {
    std::vector<std::pair<uint32_t, uint32_t>> divisorAt;  // (ms, divisor)
    bool lowResSeen = false;
    void attach(SceneProgram& h) {
        platform::Machine& m = h.machine();
        const uint32_t start = m.showTimeMs();
        h.display().watch([this, &m, start](const platform::Video& v) {
            divisorAt.emplace_back(m.showTimeMs() - start, m.clock().timerDivisor());
            lowResSeen |= v.maxScanLine() == 3;
        });
    }
    uint32_t divisorAtMs(uint32_t ms) const {
        for (const auto& [t, d] : divisorAt) {
            if (t >= ms) return d;
        }
        return 0;
    }
};

void expectLeftBlackAt200RowsAnd60Hz(SceneProgram& h) {
    const platform::Video& v = h.machine().video();
    EXPECT_EQ(v.maxScanLine(), 1);
    for (const platform::Rgb666& c : v.colours()) ASSERT_EQ(c, platform::Rgb666{});
    EXPECT_TRUE(std::all_of(v.memory(), v.memory() + 64000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(h.machine().clock().timerDivisor(), show::timerDivisorFor(60));
    EXPECT_EQ(h.machine().memory().liveBlocks(), 1u);  // only the frame buffer is left
}

TEST(RingZoomScene, WithoutSoundExactly401FramesAt30Hz) {
    SceneProgram h(PartTwo);
    RateWatch watch;
    watch.attach(h);
    const platform::SceneRecord r = h.runMarked(scenes2::ringZoomScene);
    EXPECT_EQ(r.frames, 401u + 1u);  // and the final clear
    // One frame per tick at 30 Hz, then the 30-step fade at 60 Hz.
    EXPECT_NEAR(double(r.endMs - r.startMs), 400 * 1000.0 / 30.0005 + 31 * 1000.0 / 70.086, 40);
    EXPECT_EQ(watch.divisorAtMs(1000), show::timerDivisorFor(30));
    EXPECT_EQ(watch.divisorAtMs(13600), show::timerDivisorFor(60));  // the fade
    EXPECT_TRUE(watch.lowResSeen);
    expectLeftBlackAt200RowsAnd60Hz(h);
}

TEST(RingZoomScene, MusicOrder14EndsTheFramesOrIsWaitedFor) {
    struct Case {
        uint32_t orderAtMs;         // show time (from the scene's start) at which order 14 begins
        uint32_t minFrames, maxFrames;
    };
    const Case cases[] = {{5000, 150, 152}, {20000, 402, 402}};
    for (const Case& c : cases) {
        SceneProgram h(PartTwo);
        RateWatch watch;
        const uint32_t start = h.showTimeMs();
        h.playMusic().scheduleByShowTime({{0, 13}, {start + c.orderAtMs, 14}});
        watch.attach(h);
        const platform::SceneRecord r = h.runMarked(scenes2::ringZoomScene);
        SCOPED_TRACE(c.orderAtMs);
        EXPECT_GE(r.frames, c.minFrames);
        EXPECT_LE(r.frames, c.maxFrames);
        // The order ends the frames or is waited for; the fade follows it at once.
        EXPECT_NEAR(double(r.endMs - r.startMs), c.orderAtMs + 31 * 1000.0 / 70.086, 40);
        EXPECT_EQ(watch.divisorAtMs(3000), show::timerDivisorFor(30));
        // The wait for a late order runs at 60 Hz.
        if (c.orderAtMs > 14000) {
            EXPECT_EQ(watch.divisorAtMs(17000), show::timerDivisorFor(60));
        }
        expectLeftBlackAt200RowsAnd60Hz(h);
    }
}

TEST(RingZoomScene, ADamagedPictureEndsTheShow) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::writeTestPack(dir, resources::ProgramId::PartTwo,
                                   {{30, testing_support::sineTableBytes()},
                                    {29, testing_support::fgdBytes({}, 256, 257, {0xC0 | 63, 1})}});
    SceneProgram h({.program = resources::ProgramId::PartTwo, .dataDirectory = dir});
    EXPECT_EQ(testing_support::fatalMessageOf(scenes2::ringZoomScene), show::MsgFilesCorrupted);
    EXPECT_EQ(h.machine().video().maxScanLine(), 1);
    std::filesystem::remove_all(dir);
}

TEST(RingZoomScene, FramesOfTheShippedPicture) {
    SceneProgram h(PartTwo);
    // Early, at the angle's turning point, after the scroll went round, late, and the fade.
    const std::map<uint32_t, uint64_t> golden = {
        {500, 0xb59051a4cfe2d4c1ull},
        {1750, 0x6dd97bb13239c3a1ull},
        {6000, 0x73a459de59cfb1ffull},
        {12000, 0xebcc588a7243c87bull},
        {13600, 0x21c5cc6dd4180c85ull},
    };
    EXPECT_EQ(h.hashesWhileRunning(scenes2::ringZoomScene, {500, 1750, 6000, 12000, 13600}), golden);
}

}  // namespace
