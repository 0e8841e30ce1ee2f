// Helicopter flight: the recorded and swayed path, the rotor player's shape swap and its checks,
// and the whole scene in virtual time with the built packs, silent and against the music.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/mesh.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/helicopter_flight.h"
#include "scenes1/helicopter_flight_path.h"
#include "scenes1/helicopter_flight_rotor.h"
#include "show/fatal.h"
#include "show/program.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes1;
using testing_support::fatalMessageOf;

// What the main routine gives the scene.
const testing_support::SceneSetUp HelicopterSetUp = {.depthSortEntries = 3000, .textureEdgeTable = true};

// A mesh record without faces whose vertices live in the test: vertex i has x = tag + i.
struct FacelessMesh {
    explicit FacelessMesh(int vertexCount, int16_t tag) : vertices(size_t(vertexCount)) {
        for (int i = 0; i < vertexCount; ++i) vertices[size_t(i)].x = int16_t(tag + i);
        mesh.vertices = vertices.data();
        mesh.vertexCount = int16_t(vertexCount);
    }
    std::vector<engine3d::GouraudVertex> vertices;
    engine3d::GouraudMesh mesh;
};

class HelicopterFlight : public testing_support::SceneTest {
protected:
    HelicopterFlight() : SceneTest(HelicopterSetUp) {}

    engine3d::PlacementPath allocPath(int entries) {
        auto* path = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(entries * 12));
        std::fill(path, path + entries, engine3d::Placement{-7, -7, -7, -7, -7});
        return path;
    }
    // Loads the helicopter's picture into scenePicture and sets its palette, as part one does.
    gfx::Picture& helicopterPicture() {
        gfx::Picture& picture = vars().scenePicture;
        gfx::loadPicture(picture, "heli.fgd", 21);
        gfx::setPalette(picture.palette);
        return picture;
    }
};

TEST_F(HelicopterFlight, PathRisesHoversSpinsAndLeaves) {
    engine3d::GouraudMesh helicopter;
    engine3d::placeGouraudMesh(helicopter, 160, 350, 0, 128, 25600);
    engine3d::PlacementPath path = allocPath(HelicopterPathEntries);
    recordHelicopterPath(path, helicopter);
    struct Case {
        int entry;
        engine3d::Placement expected;  // centreY, centreX, distance, angleA, angleB
    };
    const Case cases[] = {
        {0, {228, 160, 25600, 0, 137}},     // below the picture: (7 + 350 + 100) / 2
        {79, {91, 156, 35596, -131, 164}},  {80, {91, 155, 35512, -131, 164}},
        {200, {101, 158, 15058, -205, 114}}, {279, {109, 165, 31312, -246, 85}},
        {280, {109, 165, 31564, -246, 85}}, {439, {106, 162, 15142, 153, 76}},
        {440, {106, 162, 15058, 152, 77}},   {549, {-52, 67, 34042, 2, 83}},  // leaving to the upper left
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
    // Entries 550 .. 999 are neither recorded nor swayed.
    for (int i = HelicopterPathPlayed; i < HelicopterPathEntries; ++i) {
        ASSERT_EQ(path[i].distance, -7) << "entry " << i;
        ASSERT_EQ(path[i].centreX, -7) << "entry " << i;
    }
}

TEST_F(HelicopterFlight, RotorShapeFollowsTheFramesDrawn) {
    struct Case {
        const char* what;
        int16_t frames;
        uint32_t ticksPerInterrupt;
        int16_t drawn;
        std::vector<int> shapes;  // the rotor shape on the helicopter at each interrupt, when it changed
    };
    const Case cases[] = {
        {"one frame takes shape 1", 1, 1, 1, {1}},
        {"every tick its frame", 6, 1, 6, {1, 2, 0, 1, 2, 0}},
        // Entries 0, 3, 6, 9 are drawn: the shapes still turn frame by frame.
        {"three ticks per interrupt", 10, 3, 4, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FacelessMesh helicopter(HelicopterVertexCount, 0);
        FacelessMesh r0(RotorVertexCount, 10000), r1(RotorVertexCount, 11000), r2(RotorVertexCount, 12000);
        engine3d::PlacementPath path = allocPath(c.frames);
        for (int i = 0; i < c.frames; ++i) path[i] = engine3d::Placement{100, 160, 30000, 0, 0};

        std::vector<int> shapes;
        std::atomic<uint32_t>* counter = &vars().TickCounter;
        const engine3d::GouraudVertex* rotorStart = &helicopter.vertices[RotorFirstVertex];
        const uint32_t step = c.ticksPerInterrupt;
        machine().clock().setTickHandler([&shapes, counter, rotorStart, step] {
            counter->fetch_add(step);
            const int shape = (rotorStart->x - 10001) / 1000;
            if (shapes.empty() || shapes.back() != shape) shapes.push_back(shape);
        });
        const int16_t drawn =
            playRotorFlight(c.frames, 24, helicopter.mesh, path, nullptr, {&r0.mesh, &r1.mesh, &r2.mesh});
        EXPECT_EQ(drawn, c.drawn);
        // The last shape is on the helicopter when the player returns: all 330 records copied.
        if (shapes.empty() || shapes.back() != drawn % 3) shapes.push_back(drawn % 3);
        EXPECT_EQ(shapes, c.shapes);
        const int16_t tag = int16_t(10000 + 1000 * (drawn % 3));
        EXPECT_EQ(helicopter.vertices[566].x, 566);
        EXPECT_EQ(helicopter.vertices[567].x, tag + 1);
        EXPECT_EQ(helicopter.vertices[896].x, tag + 330);
        show::freeBlock(reinterpret_cast<uint8_t*>(path));
    }
}

TEST_F(HelicopterFlight, MeshesOfOtherSizesAreRefused) {
    struct Case {
        int helicopterVertices, rotorVertices[3];
    };
    for (const Case& c : {Case{896, {331, 331, 331}}, Case{898, {331, 331, 331}}, Case{897, {331, 330, 331}},
                          Case{897, {331, 331, 332}}}) {
        SCOPED_TRACE(std::to_string(c.helicopterVertices) + " / " + std::to_string(c.rotorVertices[1]) + " / " +
                     std::to_string(c.rotorVertices[2]));
        testing_support::SceneProgram fresh(HelicopterSetUp);
        FacelessMesh helicopter(c.helicopterVertices, 0);
        FacelessMesh r0(c.rotorVertices[0], 0), r1(c.rotorVertices[1], 0), r2(c.rotorVertices[2], 0);
        engine3d::PlacementPath path = allocPath(2);
        gfx::fillRect(5, 0, 0, 320, 200);
        EXPECT_EQ(fatalMessageOf([&] {
                      playRotorFlight(2, 24, helicopter.mesh, path, nullptr, {&r0.mesh, &r1.mesh, &r2.mesh});
                  }),
                  show::MsgInternalError);
        EXPECT_EQ(fresh.vars().FrameBuffer.pixels[0], 5);  // refused before anything was drawn
    }
}

TEST_F(HelicopterFlight, SilentFlightPlaysItsPathOverThePicture) {
    gfx::Picture& picture = helicopterPicture();
    const size_t blocks = machine().memory().liveBlocks();
    const uint32_t begin = machine().showTimeMs();
    display().snapshotAtShowTimes({500, 2000, 6000, 8500});
    helicopterScene(picture);
    // Entry 549 is due at tick 549 of the timer started before the picture's palette was set.
    const uint32_t duration = machine().showTimeMs() - begin;
    EXPECT_GE(duration, 9120u);
    EXPECT_LE(duration, 9160u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);  // path and meshes freed
    EXPECT_EQ(vars().gouraudLightScale, 64);

    // Leaving: at 8.5 s the helicopter is in the upper left over the picture, the picture elsewhere;
    // the last entry is above the screen, so the flight ends on the picture alone.
    const std::vector<uint8_t>& leaving = display().atShowTime(8500).pixels;
    ASSERT_EQ(leaving.size(), 64000u);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (leaving[size_t(y * 320 + x)] == picture.pixels[y * 320 + x]) continue;
            ++differing;
            ASSERT_LT(x, 160);
            ASSERT_LT(y, 60);
        }
    }
    EXPECT_GT(differing, 1000);
    EXPECT_TRUE(std::equal(picture.pixels, picture.pixels + 64000, machine().video().memory()));
    const std::map<uint32_t, uint64_t> expected = {
        {500, 0xc86b05991e82944cull},
        {2000, 0x86b71e95a0c7e79full},
        {6000, 0x25786253dc023162ull},
        {8500, 0x417127bf74e9fc07ull},
    };
    EXPECT_EQ(display().showTimeHashes(), expected);
}

TEST_F(HelicopterFlight, MusicEndsTheFlight) {
    struct Case {
        const char* what;
        uint32_t orderAtMs;
        uint32_t minMs, maxMs;
    };
    for (const Case& c : {Case{"order 24 already there: only the picture", 0, 0, 20},
                          Case{"order 24 after 3 s", 3000, 3000, 3020}}) {
        SCOPED_TRACE(c.what);
        testing_support::SceneProgram fresh(HelicopterSetUp);
        gfx::Picture& picture = fresh.vars().scenePicture;
        gfx::loadPicture(picture, "heli.fgd", 21);
        fresh.playMusic().scheduleByShowTime({{0, 23}, {c.orderAtMs, 24}});
        helicopterScene(picture);
        EXPECT_GE(fresh.machine().showTimeMs(), c.minMs);
        EXPECT_LE(fresh.machine().showTimeMs(), c.maxMs);
        if (c.orderAtMs == 0) {
            EXPECT_TRUE(std::equal(picture.pixels, picture.pixels + 64000, fresh.machine().video().memory()));
        }
    }
}

TEST_F(HelicopterFlight, NoMemoryForThePath) {
    gfx::Picture& picture = helicopterPicture();
    // What the four meshes take, measured by loading them once.
    platform::Memory& memory = machine().memory();
    const uint64_t before = memory.paragraphsInUse();
    engine3d::GouraudMesh meshes[4];
    for (int i = 0; i < 4; ++i) engine3d::loadGouraudMesh(meshes[i], "mesh", int16_t(24 + i));
    const uint64_t meshParagraphs = memory.paragraphsInUse() - before;
    for (engine3d::GouraudMesh& m : meshes) engine3d::freeGouraudMesh(m);
    // Room for the meshes and one paragraph less than the 750 of the path.
    memory.setCapParagraphs(before + meshParagraphs + 749);
    EXPECT_EQ(fatalMessageOf([&] { helicopterScene(picture); }), show::MsgCantAllocMemory);
}

}  // namespace
