// Car flight: the recorded path, and the whole scene in virtual time with the built packs, silent
// and against the music.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes2/car_flight.h"
#include "show/fatal.h"
#include "show/program.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::fatalMessageOf;

// What the main routine gives the scene.
const testing_support::SceneSetUp CarSetUp = {
    .program = resources::ProgramId::PartTwo, .depthSortEntries = 2600, .textureEdgeTable = true};

class CarFlight : public testing_support::SceneTest {
protected:
    CarFlight() : SceneTest(CarSetUp) {}
    // The planet picture on the screen with its palette, as the road leaves it.
    gfx::Picture& planet() {
        gfx::Picture& picture = vars().scenePicture;
        gfx::loadPicture(picture, "froad.fgd", 16);
        gfx::setPalette(picture.palette);
        gfx::presentFrame(picture.pixels);
        return picture;
    }
};

TEST_F(CarFlight, PathComesCloserTurnsRecedesAndLeaves) {
    engine3d::GouraudMesh car;
    engine3d::placeGouraudMesh(car, -140, 100, 128, 128, 40960);
    auto* path = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(9600));
    scenes2::recordCarPath(path, car);
    struct Case {
        int entry;
        engine3d::Placement expected;  // centreY, centreX, distance, angleA, angleB
    };
    const Case cases[] = {
        {0, {100, -140, 40960, 128, 128}},
        {150, {100, 10, 28160, 278, 128}},
        // The recorder reaches 299/300 of each delta: 40960 - 25514.
        {299, {100, 159, 15446, 427, 128}},
        {300, {100, 159, 15446, 427, 128}},  // each segment starts where the last ended
        {599, {100, 159, 40960, 726, 128}},  // back at 15446 + 25514
        {699, {100, 159, 40960, 825, 128}},
        {799, {100, -39, 45521, 924, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        const engine3d::Placement& p = path[c.entry];
        EXPECT_EQ(p.centreY, c.expected.centreY);
        EXPECT_EQ(p.centreX, c.expected.centreX);
        EXPECT_EQ(p.distance, c.expected.distance);
        EXPECT_EQ(p.angleA, c.expected.angleA);
        EXPECT_EQ(p.angleB, c.expected.angleB);
    }
}

TEST_F(CarFlight, SilentFlightPlays800TicksThenGoesBlack) {
    gfx::Picture& picture = planet();
    const size_t blocks = machine().memory().liveBlocks();
    const uint32_t begin = machine().showTimeMs();
    display().snapshotAtShowTimes({begin + 3000, begin + 5000, begin + 9000, begin + 12800});
    vars().gouraudTwoSided = 1;
    vars().gouraudBlendMode = 1;
    scenes2::carFlightScene(picture);
    // Entry 799 is due 799 ticks after the player starts.
    const uint32_t duration = machine().showTimeMs() - begin;
    EXPECT_GE(duration, 13300u);
    EXPECT_LE(duration, 13340u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);  // path and mesh freed
    // The engine settings stay as the scene set them.
    EXPECT_EQ(vars().gouraudLightScale, 32);
    EXPECT_EQ(vars().gouraudTwoSided, 0);
    EXPECT_EQ(vars().gouraudBlendMode, 0);
    EXPECT_EQ(vars().gouraudLighting, 1);

    // Black screen, the planet's palette kept, the background untouched.
    const uint8_t* screen = machine().video().memory();
    EXPECT_EQ(std::count(screen, screen + 64000, uint8_t(0)), 64000);
    EXPECT_EQ(machine().video().colours()[200].r, picture.palette[600] >> 2);
    gfx::Picture fresh;
    gfx::loadPicture(fresh, "froad.fgd", 16);
    EXPECT_TRUE(std::equal(fresh.pixels, fresh.pixels + 64000, picture.pixels));

    // Halfway the car is in the middle of the screen, drawn in its four ramps (128 and up).
    const std::vector<uint8_t>& mid = display().atShowTime(begin + 5000).pixels;
    ASSERT_EQ(mid.size(), 64000u);
    int carPixels = 0;
    for (int i = 0; i < 64000; ++i) carPixels += mid[size_t(i)] != picture.pixels[i];
    EXPECT_GT(carPixels, 3000);
    const std::map<uint32_t, uint64_t> expected = {
        {begin + 3000, 0xbd75858b763c95ebull},
        {begin + 5000, 0xf45847c44596c7fbull},
        {begin + 9000, 0x2cf04d6dcce49473ull},
        {begin + 12800, 0xe5842d5fe40adf43ull},
    };
    EXPECT_EQ(display().showTimeHashes(), expected);
}

TEST_F(CarFlight, MusicAtOrder12EndsTheFlight) {
    struct Case {
        const char* what;
        uint32_t orderAtMs;
        uint32_t minMs, maxMs;
    };
    for (const Case& c : {Case{"already there: black at once", 0, 0, 20}, Case{"after 4 s", 4000, 4000, 4020}}) {
        SCOPED_TRACE(c.what);
        testing_support::SceneProgram fresh(CarSetUp);
        gfx::Picture& picture = fresh.vars().scenePicture;
        gfx::loadPicture(picture, "froad.fgd", 16);
        gfx::presentFrame(picture.pixels);
        fresh.playMusic().scheduleByShowTime({{0, 11}, {c.orderAtMs, 12}});
        const uint32_t begin = fresh.machine().showTimeMs();
        scenes2::carFlightScene(picture);
        EXPECT_GE(fresh.machine().showTimeMs() - begin, c.minMs);
        EXPECT_LE(fresh.machine().showTimeMs() - begin, c.maxMs);
        const uint8_t* screen = fresh.machine().video().memory();
        EXPECT_EQ(std::count(screen, screen + 64000, uint8_t(0)), 64000);
    }
}

TEST_F(CarFlight, NoMemoryForThePath) {
    gfx::Picture& picture = planet();
    platform::Memory& memory = machine().memory();
    const uint64_t before = memory.paragraphsInUse();
    engine3d::GouraudMesh car;
    engine3d::loadGouraudMesh(car, "c911.gop", 15);
    const uint64_t meshParagraphs = memory.paragraphsInUse() - before;
    engine3d::freeGouraudMesh(car);
    // The path takes 600 paragraphs.
    memory.setCapParagraphs(before + meshParagraphs + 599);
    EXPECT_EQ(fatalMessageOf([&] { scenes2::carFlightScene(picture); }), show::MsgCantAllocMemory);
}

}  // namespace
