// Vivid: the view records of a frame (sizes, mirror, turn), the fade-in from black, the end on its
// own limit or on music order 8 (with the fade after a late order shortened), the 100-row mode
// while it runs, what it leaves behind, and frames of the shipped picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>

#include "platform/scene_log.h"
#include "gfx/picture.h"
#include "scenes1/vivid.h"
#include "show/fatal.h"
#include "tests/support/scene_fixture.h"

namespace {

using scenes1::ViewRecord;
using testing_support::SceneProgram;

struct RenderedFrame {
    std::unique_ptr<scenes1::DistanceTable> table = std::make_unique<scenes1::DistanceTable>();
    ViewRecord records[200];
    std::vector<uint8_t> texels = std::vector<uint8_t>(65536, 7);
    std::vector<uint8_t> frame = std::vector<uint8_t>(64000, 0);

    explicit RenderedFrame(int16_t t) {
        scenes1::buildDistanceTable(*table, 80, 50);
        gfx::Picture texture;
        texture.pixels = texels.data();
        texture.width = texture.height = 256;
        scenes1::renderVividFrame(records, *table, texture, frame.data(), -2 * t, t, 127, 127);
    }
    // The length of the rectangle's top edge (corner 1 to corner 2) in texture units.
    double side(int i) const { return std::hypot(records[i].x2 - records[i].x1, records[i].y2 - records[i].y1) / 128; }
    // The direction of that edge in degrees.
    double direction(int i) const {
        return std::atan2(records[i].y2 - records[i].y1, records[i].x2 - records[i].x1) * 180 / std::numbers::pi;
    }
};

TEST(VividFrame, RecordSizesBreatheAndShrinkTowardsTheRim) {
    struct Case {
        int16_t t;
        int record;
        double side;  // z truncated: (i - 100)^2 / (5 (sin((-2t - 90) / 90) + 4))
    };
    const Case cases[] = {
        {0, 8, 535},   // sin(-1) = -0.841: 8464 / 15.79
        {0, 94, 2},    // 36 / 15.79
        {90, 8, 438},  // sin(-3) = -0.141: 8464 / 19.29
        {26, 8, 564},  // close to the sine's low point: 8464 / 15.0
        {167, 8, 338}, // its high point, half a period (141 half ticks) later: 8464 / 25.0
        {167, 94, 1},
    };
    for (const Case& c : cases) {
        RenderedFrame f(c.t);
        EXPECT_NEAR(f.side(c.record), c.side, 0.02) << "t " << c.t << " record " << c.record;
    }
    // The innermost records shrink to nothing: every corner on the texture centre.
    RenderedFrame f(0);
    EXPECT_EQ(f.records[99].x1, 127 * 128);
    EXPECT_EQ(f.records[99].y3, 127 * 128);
    EXPECT_EQ(f.records[99].svy, 0);
}

TEST(VividFrame, RecordsAreMirroredAndTurnByTheirTwist) {
    // At t = 0 nothing is turned; the height -z mirrors the rectangle, so its rows run upward.
    RenderedFrame still(0);
    EXPECT_NEAR(still.direction(8), 0, 0.01);
    EXPECT_LT(still.records[8].svy, 0);
    EXPECT_NEAR(still.records[8].svy, -535 * 128 * 2 / 200, 1);
    // Record i is turned by c + d i / 100 = -2t + t i / 100 degrees (truncated); the rectangle turns
    // the other way on the texture.
    struct Case {
        int16_t t;
        int record;
        double angle;
    };
    const Case cases[] = {{90, 8, -180 + 7}, {90, 94, -180 + 84}, {100, 50, -150}, {33, 8, -66 + 2}};
    for (const Case& c : cases) {
        RenderedFrame f(c.t);
        double turned = f.direction(c.record) + c.angle;
        turned = std::remainder(turned, 360.0);
        EXPECT_NEAR(turned, 0, 0.5) << "t " << c.t << " record " << c.record;
    }
}

// Watches the display: the 100-row mode, the first colour-table write, and whether the picture
// shown is ever lit outside rows 0..99.
struct VividWatch {
    bool lowResSeen = false;
    bool firstWriteBlack = false;
    uint64_t writesAtStart = 0;
    bool sawFirstWrite = false;

    void attach(SceneProgram& h) {
        writesAtStart = h.machine().video().colourWrites();
        h.display().watch([this](const platform::Video& v) {
            if (v.maxScanLine() == 3) lowResSeen = true;
            if (!sawFirstWrite && v.colourWrites() != writesAtStart) {
                sawFirstWrite = true;
                firstWriteBlack = true;
                for (const platform::Rgb666& c : v.colours()) firstWriteBlack &= c == platform::Rgb666{};
            }
        });
    }
};

void expectLeftBlackAt200Rows(SceneProgram& h) {
    const platform::Video& v = h.machine().video();
    EXPECT_EQ(v.maxScanLine(), 1);
    for (const platform::Rgb666& c : v.colours()) ASSERT_EQ(c, platform::Rgb666{});
    EXPECT_TRUE(std::all_of(v.memory(), v.memory() + 64000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(h.machine().memory().liveBlocks(), 1u);  // only the frame buffer is left
}

TEST(VividScene, WithoutSoundItEndsAfterHalfTick540AndFadesAtOnce) {
    SceneProgram h;
    VividWatch watch;
    watch.attach(h);
    const platform::SceneRecord r = h.runMarked(scenes1::vividScene);
    // Frames for half ticks 0..540, the fade's 542..560 (541 ended the loop) and the final clear.
    EXPECT_EQ(r.frames, 541u + 19u + 1u);
    // 561 half ticks, then the black write and the 30-step screen fade (about 31 refreshes).
    EXPECT_NEAR(double(r.endMs - r.startMs), 561 * 1000.0 / 30 + 31 * 1000.0 / 70.086, 40);
    EXPECT_TRUE(watch.lowResSeen);
    EXPECT_TRUE(watch.firstWriteBlack);
    expectLeftBlackAt200Rows(h);
}

TEST(VividScene, MusicOrderEightEndsTheTwirl) {
    SceneProgram h;
    show::ProgramVars& p = h.vars();
    h.playMusic().orderBy([&p] { return uint8_t((p.TickCounter.load() - p.sceneStartTick) / 2 >= 300 ? 8 : 7); });
    const platform::SceneRecord r = h.runMarked(scenes1::vividScene);
    // Half ticks 0..299 or 300 before the order is seen, then the 20-half-tick fade goes on twirling.
    EXPECT_GE(r.frames, 300u + 19u + 1u);
    EXPECT_LE(r.frames, 301u + 20u + 1u);
    expectLeftBlackAt200Rows(h);
}

TEST(VividScene, ALateOrderWaitsAndShortensTheFade) {
    SceneProgram h;
    show::ProgramVars& p = h.vars();
    h.playMusic().orderBy([&p] { return uint8_t((p.TickCounter.load() - p.sceneStartTick) / 2 >= 700 ? 8 : 7); });
    const platform::SceneRecord r = h.runMarked(scenes1::vividScene);
    // The twirl stops after half tick 540 and the scene waits for the order; the fade counted from
    // half tick 541 is over by then, so no frame follows but the final clear.
    EXPECT_EQ(r.frames, 541u + 1u);
    EXPECT_NEAR(double(r.endMs - r.startMs), 700 * 1000.0 / 30 + 33 * 1000.0 / 70.086, 40);
    expectLeftBlackAt200Rows(h);
}

// Each pass of the fade-in writes the level of the time the pass before it read (the first write is
// black), never the time it finds itself. The music's query at the top of every pass of the
// fade-in lets a half tick go by first, so that the two differ.
TEST(VividScene, TheFadeInWritesTheTimeOfThePreviousPass) {
    SceneProgram h;
    show::ProgramVars& p = h.vars();
    auto halfTicks = [&p] { return int16_t((p.TickCounter.load() - p.sceneStartTick) >> 1); };
    struct Query {
        int16_t time;
        platform::ColourTable colours;
    };
    std::vector<Query> queries;
    testing_support::ScriptedMusicCard& card = h.playMusic();
    card.orderBy([&] { return uint8_t(halfTicks() > 545 ? 8 : 0); });  // the twirl ends on its own limit
    card.onQuery = [&] {
        if (halfTicks() > 45) return;
        queries.push_back({halfTicks(), h.machine().video().colours()});
        const uint32_t halfTickLater = p.TickCounter.load() + 2;
        while (p.TickCounter.load() < halfTickLater) h.machine().idle();
    };
    scenes1::vividScene();
    gfx::Picture texture;
    gfx::loadPicture(texture, "vivid735.fgd", 7);
    ASSERT_GT(queries.size(), 20u);
    // At the top of a pass the colours are what the pass before wrote: the level of the time read by
    // the pass before that one, whose end was the previous query.
    EXPECT_TRUE(queries[1].colours == platform::ColourTable{}) << "the first write is black";
    for (size_t k = 2; k < queries.size() && queries[k - 1].time < 40; ++k) {
        EXPECT_TRUE(queries[k].colours == testing_support::levelColours(texture.palette, queries[k - 1].time, 40))
            << "pass " << k - 1 << ", time " << queries[k - 1].time;
    }
    gfx::freePicture(texture);
}

TEST(VividScene, ADamagedPictureEndsTheShowInTextMode) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne,
                                   {{2, testing_support::sineTableBytes()},
                                    {7, testing_support::fgdBytes({}, 512, 256, {0xC0 | 63, 1})}});
    SceneProgram h({.dataDirectory = dir});
    EXPECT_EQ(testing_support::fatalMessageOf(scenes1::vividScene), show::MsgFilesCorrupted);
    EXPECT_EQ(h.machine().video().mode(), platform::VideoMode::Text);
    EXPECT_EQ(h.machine().video().maxScanLine(), 1);
    std::filesystem::remove_all(dir);
}

TEST(VividScene, FramesOfTheShippedPicture) {
    SceneProgram h;
    // The fade-in, the twirl at three moments, the fade-out.
    const std::map<uint32_t, uint64_t> golden = {
        {250, 0x41699f80a212bc9dull},
        {4000, 0xe0cca535e8e0d93aull},
        {9000, 0x96f3cbcfe8f22dd4ull},
        {14000, 0x58a72312fd613af6ull},
        {18500, 0xef9215c14ae4c8eeull},
    };
    EXPECT_EQ(h.hashesWhileRunning(scenes1::vividScene, {250, 4000, 9000, 14000, 18500}), golden);
}

}  // namespace
