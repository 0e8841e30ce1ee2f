/*
 * Checks the donuts scene at three levels: two pixel copying helpers against hand-worked
 * coordinates, the whole scene in virtual time, and the player of its second phase alone. The
 * fixtures build on each other: Donuts prepares the picture, frame buffer and palette that the
 * scene takes over, and RingsOnCube adds the meshes, texture and recorded paths. Each run is
 * bracketed by beginScene and endScene, so the last entry of the scene log holds the frames of
 * that run. Results are judged by tick counts, frame counts, pixels and fatal messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/donuts.h"
#include "scenes1/donuts_player.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes1;
using testing_support::SceneTest;
using testing_support::fatalMessageOf;

TEST(DonutsShrink, NearestPixelWithHalfStepOffsets) {
    testing_support::TestProgram program;
    uint8_t* frame = show::allocBlock(64000);
    uint8_t* shrunk = show::allocBlock(136 * 136);
    struct Case { int x, y, column, row; };
    const Case cases[] = {
        {0, 0, 1, 0},        // 301 >> 8, 188 >> 8
        {1, 1, 3, 2},        // 903 >> 8, 564 >> 8
        {68, 68, 161, 100},  // (301 + 40936) >> 8, (188 + 25568) >> 8
        {135, 135, 318, 199},
    };
    // A pixel is one byte, so it can carry only one coordinate at a time. Rows 0 to 199 fit, while
    // columns wrap at 256: source column 318 is stored and expected as 62.
    for (int pass = 0; pass < 2; ++pass) {  // columns in the first pass, rows in the second
        for (int i = 0; i < 64000; ++i) frame[i] = uint8_t(pass == 0 ? (i % 320) & 0xFF : i / 320);
        shrinkFrame(shrunk, frame);
        for (const Case& c : cases) {
            EXPECT_EQ(shrunk[c.y * 136 + c.x], uint8_t(pass == 0 ? c.column & 0xFF : c.row)) << c.x << "," << c.y;
        }
    }
}

TEST(DonutsCubeWindow, UpsideDownIntoTheTextureCorner) {
    testing_support::TestProgram program;
    uint8_t* frame = show::allocBlock(64000);
    uint8_t* texture = show::allocBlock(256 * 200);
    // Three per row plus one per column makes a shift or a missing flip show up. Texture row r,
    // column c must hold frame row 163 - r, column 96 + c, so the first texel is 163 * 3 + 96 =
    // 585, stored as 73.
    for (int i = 0; i < 64000; ++i) frame[i] = uint8_t(i / 320 * 3 + i % 320);
    std::memset(texture, 0xEE, 256 * 200);
    copyCubeWindow(texture, frame);
    struct Case { int row, column; int expected; };
    const Case cases[] = {
        {0, 0, 163 * 3 + 96}, {0, 131, 163 * 3 + 227}, {128, 0, 35 * 3 + 96}, {128, 131, 35 * 3 + 227},
        {0, 132, -1}, {129, 0, -1},  // outside the window: untouched
    };
    for (const Case& c : cases) {
        // A negative expectation means the 0xEE fill must survive. Copying one column or row too
        // many would leave 205 or 198 there, not 238.
        const int want = c.expected < 0 ? 0xEE : c.expected & 0xFF;
        EXPECT_EQ(texture[c.row * 256 + c.column], want) << c.row << "," << c.column;
    }
}

// The program as the main routine hands it to the donuts: the marble's last frame (here the marble
// picture itself) in scenePicture and the FrameBuffer, the depth-sort buffer and the edge table.
class Donuts : public SceneTest {
protected:
    Donuts() : SceneTest({.depthSortEntries = 3000, .textureEdgeTable = true}) {
        gfx::loadPicture(vars().scenePicture, "graymarb.fgd", 8);
        gfx::copyBytes(vars().FrameBuffer.pixels, vars().scenePicture.pixels, 64000);
        gfx::setPalette(vars().scenePicture.palette);
    }
    // Returns the ticks the scene took, counted from the current clock, so ticks spent in the
    // fixture's set-up do not matter.
    uint64_t runScene() {
        const uint32_t start = vars().TickCounter.load();
        machine().beginScene(1, 5, "donuts");
        donutsScene(vars().scenePicture);
        machine().endScene();
        return vars().TickCounter.load() - start;
    }
};

TEST_F(Donuts, SilentRunPlaysBothPathsToTheEndThenFadesToWhite) {
    const size_t blocksBefore = machine().memory().liveBlocks();
    // Tick 200 falls in the first phase, which ends near tick 349; tick 700 is about 350 ticks
    // into the second.
    display().snapshotAtTicks({200, 700});
    const uint64_t ticks = runScene();
    // Entries 0..349 and 0..669 are due at ticks 0..349 and 0..669 of each phase; then 10 retraces.
    EXPECT_GE(ticks, 349u + 669u + 8u);
    EXPECT_LE(ticks, 349u + 669u + 12u);
    EXPECT_EQ(machine().sceneLog().scenes().back().frames, 350u + 670u);  // every entry drawn once
    EXPECT_EQ(machine().memory().liveBlocks(), blocksBefore);
    // The AND of the three components is 63 only if each has all six bits set, which is full
    // white.
    for (const auto& c : machine().video().colours()) ASSERT_EQ(c.r & c.g & c.b, 63);
    EXPECT_EQ(vars().gouraudLightScale, 63);
    EXPECT_EQ(vars().gouraudLighting, 1);

    // The rings rising; the cube.
    const std::map<uint32_t, uint64_t> golden = {{200, 0x2bcd758b9a30567full}, {700, 0x9356b3225f5c258bull}};
    EXPECT_EQ(display().tickHashes(), golden);
}

TEST_F(Donuts, MusicEndsEachPhaseAtItsOrder) {
    // Order 10 cuts the first phase at tick 100 and order 12 the second at tick 300, where a
    // silent run takes about 1028. The bounds below allow for the 10 closing retraces, give or
    // take two.
    playMusic().scheduleByTick({{0, 9}, {100, 10}, {300, 12}});
    const uint64_t ticks = runScene();
    EXPECT_GE(ticks, 300u + 8u);
    EXPECT_LE(ticks, 300u + 12u);
    EXPECT_GE(machine().sceneLog().scenes().back().frames, 290u);
}

TEST_F(Donuts, NoRoomForAPathEndsWithTheMemoryMessage) {
    // The cap is in 16-byte paragraphs and starts from what is already in use, leaving the scene
    // 7600 of them, or 121600 bytes.
    machine().memory().setCapParagraphs(machine().memory().paragraphsInUse() + 4100 + 3300 + 200);
    EXPECT_EQ(fatalMessageOf([&] { donutsScene(vars().scenePicture); }), std::string(show::MsgCantAllocMemory));
}

// The second phase's objects, set up as the scene does, for the player alone.
class RingsOnCube : public Donuts {
protected:
    RingsOnCube() {
        engine3d::loadGouraudMesh(rings, "2donuts.gop", 10);
        engine3d::loadTexturedMesh(cube, "cubo.gop", 11);
        gfx::allocPicture(texture, 256, 200);
        gfx::allocPicture(backdrop, 320, 200);
        // Corners 0 to 127 stay inside the 132 by 129 texels that copyCubeWindow fills.
        engine3d::mapTextureOntoCube(cube, &texture, 0, 0, 127, 127);
        // A placement takes 12 bytes, so 9600 bytes hold 800 entries; the 670 recorded below need
        // 8040.
        ringsPath = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(9600));
        cubePath = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(9600));
        engine3d::placeGouraudMesh(rings, 160, 100, 0, 0, 84840);
        engine3d::placeTexturedMesh(cube, -100, 100, 128, 0, 20480);
        engine3d::recordGouraudMeshPath(670, 0, ringsPath, rings, 520, -260, 0, 0, 0);
        engine3d::recordTexturedMeshPath(670, 0, cubePath, cube, 520, 1040, 510, 0, 0);
    }
    // Plays all 670 entries unless the music reaches order 12 first, and returns the number of
    // frames drawn.
    int16_t play() {
        machine().beginScene(1, 5, "donuts");
        const int16_t drawn = playRingsOnCube(670, 12, rings, ringsPath, vars().scenePicture.pixels, cube, 1,
                                              cubePath, backdrop.pixels, texture.pixels);
        machine().endScene();
        return drawn;
    }
    engine3d::GouraudMesh rings;
    engine3d::TexturedMesh cube;
    gfx::Picture texture, backdrop;
    engine3d::PlacementPath ringsPath = nullptr, cubePath = nullptr;
};

TEST_F(RingsOnCube, MusicAlreadyThereDrawsNothing) {
    playMusic().setOrder(12);
    // The fixture has already copied the picture into the frame buffer, so without this fill the
    // comparison below would pass even if the player wrote nothing.
    std::memset(vars().FrameBuffer.pixels, 0xAA, 64000);
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(machine().sceneLog().scenes().back().frames, 0u);
    EXPECT_EQ(std::memcmp(vars().FrameBuffer.pixels, vars().scenePicture.pixels, 64000), 0);  // background only
}

TEST_F(RingsOnCube, SlowFramesSkipEntriesButTheLastIsDrawn) {
    // Three ticks pass between two looks at the clock: entries 0, 3, 6, ... 669.
    playMusic().onQuery = [this] { vars().TickCounter.fetch_add(3); };
    // 669 / 3 + 1 = 224 entries, with the last one hit exactly.
    EXPECT_EQ(play(), 224);
    // The meshes keep the placement of the last entry drawn, which shows that the path was
    // followed to its end.
    EXPECT_EQ(cube.centreX, cubePath[669].centreX);
    EXPECT_EQ(cube.angleB, cubePath[669].angleB);
    EXPECT_EQ(rings.angleA, ringsPath[669].angleA);
}

TEST_F(RingsOnCube, FewerThanOneFrameIsAnInternalError) {
    // A path without entries has no last one to finish on, so zero is refused just like a negative
    // count.
    for (const int16_t frames : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(fatalMessageOf([&] {
                      playRingsOnCube(frames, 12, rings, ringsPath, vars().scenePicture.pixels, cube, 1, cubePath,
                                      backdrop.pixels, texture.pixels);
                  }),
                  show::MsgInternalError);
    }
}

TEST_F(RingsOnCube, SilentPlayerDrawsEveryEntryOnce) {
    // With the clock advancing normally no entry is skipped, and the player's own count must agree
    // with the frames in the scene log.
    EXPECT_EQ(play(), 670);
    EXPECT_EQ(machine().sceneLog().scenes().back().frames, 670u);
}

}  // namespace
