#include "scenes2/twin_rings.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "show/timer.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace engine3d;
using testing_support::fatalMessageOf;

// A part-two program as the main routine leaves it for the twin rings.
class TwinRings : public testing_support::SceneTest {
protected:
    TwinRings()
        : SceneTest({.program = resources::ProgramId::PartTwo, .depthSortEntries = 900, .textureEdgeTable = true}) {}
    const uint8_t* screen() { return machine().video().memory(); }
};

// The paths as the scene records them: the large ring tumbles in the middle, then sinks 200 rows
// out of the picture; the small ring rises 200 rows into the texture's rows, tumbles, rises out of
// them and stays above them.
TEST_F(TwinRings, RecordedPaths) {
    TexturedMesh large, small;
    placeTexturedMesh(large, 160, 100, 128, 128, 64000);
    placeTexturedMesh(small, 128, 300, 128, 328, 135680);
    std::vector<Placement> largePath(scenes2::TwinRingPathEntries), smallPath(scenes2::TwinRingPathEntries);
    scenes2::recordLargeRingPath(large, largePath.data());
    scenes2::recordSmallRingPath(small, smallPath.data());
    struct Case {
        const std::vector<Placement>& path;
        int entry;
        int16_t centreY;
        const char* what;
    };
    const Case cases[] = {
        {largePath, 0, 100, "the large ring in the middle"},  {largePath, 999, 100, "still there"},
        {largePath, 1050, 100 + 100, "half sunk"},            {largePath, 1099, 100 + 198, "sunk out"},
        {smallPath, 0, 300, "the small ring below the rows"}, {smallPath, 99, 300 - 198, "risen"},
        {smallPath, 499, 102, "tumbling"},                    {smallPath, 649, 102 - 198, "risen out"},
        {smallPath, 1149, -96, "staying there"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path[size_t(c.entry)].centreY, c.centreY) << c.what;
    EXPECT_EQ(largePath[1099].centreX, 160);
    EXPECT_EQ(large.centreY, 298);
}

// The rings, textures and short paths for the player: the large ring turns in the middle, the
// small ring turns and drifts left inside the texture's 256 columns, over the large ring.
class TwinRingsPlayer : public TwinRings {
protected:
    static constexpr int Frames = 30;
    TwinRingsPlayer() {
        buildEnvMapTables();
        loadTexturedMesh(large, "rosco3.gop", 5);
        loadTexturedMesh(small, "rosco3.gop", 5);
        gfx::loadPicture(gold, "gold3.fgd", 6);
        gfx::loadPicture(reflection, "goldr.fgd", 7);
        gfx::allocPicture(plainTop, 256, 200);
        gfx::copyBytes(plainTop.pixels, gold.pixels, 51200);
        loadedBottom.assign(gold.pixels + 51200, gold.pixels + 65536);
        placeTexturedMesh(large, 160, 100, 128, 128, 64000);
        placeTexturedMesh(small, 150, 100, 128, 328, 135680);
        largePath = reinterpret_cast<PlacementPath>(show::allocBlock(Frames * 12));
        smallPath = reinterpret_cast<PlacementPath>(show::allocBlock(Frames * 12));
        recordTexturedMeshPath(Frames, 0, largePath, large, 90, 45, 0, 0, 0);
        recordTexturedMeshPath(Frames, 0, smallPath, small, 60, 120, -30, 0, 0);
    }

    int16_t play(int16_t frames, int16_t limit) {
        return scenes2::playTwinRings(frames, limit, large, largePath, gold, small, smallPath, reflection, plainTop);
    }

    TexturedMesh large, small;
    gfx::Picture gold, reflection, plainTop;
    std::vector<uint8_t> loadedBottom;
    PlacementPath largePath = nullptr, smallPath = nullptr;
};

TEST_F(TwinRingsPlayer, EachFrameReflectsThatFramesSmallRing) {
    EXPECT_EQ(play(Frames, 37), Frames);  // one frame per tick
    // Both rings stand on their paths' last entries.
    EXPECT_EQ(large.angleA, largePath[Frames - 1].angleA);
    EXPECT_EQ(small.angleB, smallPath[Frames - 1].angleB);
    EXPECT_EQ(small.centreX, smallPath[Frames - 1].centreX);

    // The texture's top rows are the plain gold image with only the last frame's small ring in
    // them (earlier frames' rings are gone), drawn with 256-byte rows; the rows below stay as loaded.
    ASSERT_GE(small.minX, 0);
    ASSERT_LE(small.maxX, 256);
    int ringTexels = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint8_t texel = gold.pixels[y * 256 + x];
            const bool insideBox = x >= small.minX && x < small.maxX && y >= small.minY && y < small.maxY;
            if (!insideBox) {
                ASSERT_EQ(texel, plainTop.pixels[y * 256 + x]) << x << "," << y;
            } else if (texel != plainTop.pixels[y * 256 + x]) {
                ++ringTexels;
                // The same ring was drawn on the screen at the same place, over the large ring.
                ASSERT_EQ(screen()[y * 320 + x], texel) << x << "," << y;
            }
        }
    }
    EXPECT_GT(ringTexels, 1000);
    EXPECT_TRUE(std::equal(loadedBottom.begin(), loadedBottom.end(), gold.pixels + 51200));

    // The large ring shows on the screen too, and both are erased from the FrameBuffer.
    EXPECT_GT(std::count_if(screen(), screen() + 64000, [](uint8_t c) { return c != 0; }), ringTexels + 5000);
    const uint8_t* fb = vars().FrameBuffer.pixels;
    EXPECT_EQ(std::count(fb, fb + 64000, uint8_t(0)), 64000);
    // The shared switches are back for the next render.
    EXPECT_EQ(vars().pitch256Mode, 0);
    EXPECT_EQ(vars().DrawTarget, fb);
    EXPECT_EQ(depthSortStart(), 0);
}

TEST_F(TwinRingsPlayer, MusicAtTheLimitDrawsNothing) {
    playMusic().setOrder(37);
    std::fill(machine().video().memory(), machine().video().memory() + 64000, uint8_t(0xEE));
    EXPECT_EQ(play(Frames, 37), 0);
    EXPECT_EQ(screen()[100 * 320 + 160], 0xEE);
    EXPECT_TRUE(std::equal(plainTop.pixels, plainTop.pixels + 51200, gold.pixels));
    EXPECT_EQ(fatalMessageOf([&] { play(0, 37); }), show::MsgInternalError);
}

TEST_F(TwinRings, WholeSceneWithAndWithoutMusic) {
    // Fade from white (20 retraces, about 17 ticks), then the large ring alone until order 34 or
    // its frame 499, then both rings for the rest of the large ring's 1100 entries or until order
    // 37, then (with music) the wait for order 37; one frame per tick, and the black frame at the end.
    struct Case {
        const char* what;
        testing_support::OrderSchedule music;  // empty: silent
        uint32_t endTick;                                  // TickCounter when the scene returns
        uint32_t frames;                                   // frames presented
    };
    const Case cases[] = {
        {"silent: 500 + 601 frames", {}, 17 + 1100, 500 + 601 + 1},
        {"order 34 early: both rings take the frames the large ring did not", {{217, 34}, {1500, 37}}, 1500,
         200 + 900 + 1},
        {"order 37 ends the rings", {{317, 34}, {700, 37}}, 700, 300 + 383 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show::startTimer(60);
        if (!c.music.empty()) playMusic().scheduleByTick(c.music);
        const size_t blocksBefore = machine().memory().liveBlocks();
        const uint32_t frames = framesPresented([] { EXPECT_EQ(scenes2::twinRingsScene(), 0); });
        const uint32_t end = vars().TickCounter.load();
        EXPECT_GE(end, c.endTick);
        EXPECT_LE(end, c.endTick + 3);
        EXPECT_GE(frames + 2, c.frames);
        EXPECT_LE(frames, c.frames + 2);
        // Everything freed; black colours on a black screen.
        EXPECT_EQ(machine().memory().liveBlocks(), blocksBefore);
        EXPECT_EQ(std::count(screen(), screen() + 64000, uint8_t(0)), 64000);
        EXPECT_EQ(machine().video().colours()[255], platform::Rgb666{});
    }
}

TEST_F(TwinRings, SilentFramesMatchTheRecordedOnes) {
    // Large ring alone (tick 300), both rings (tick 900), the large ring sinking away (tick 1100).
    display().snapshotAtTicks({300, 900, 1100});
    const uint32_t frames = framesPresented([] { scenes2::twinRingsScene(); });
    EXPECT_EQ(frames, 500u + 601u + 1u);
    const std::map<uint32_t, uint64_t> expected = {{300, 0xb6db9e9382f903a9ull}, {900, 0x7cd5f75c4da69cd1ull}, {1100, 0xa58beb848e6f11cfull}};
    EXPECT_EQ(display().tickHashes(), expected);
}

}  // namespace
