/*
 * Checks the recording of mesh movements into arrays of placements and the players that show them
 * in time with the timer. A record function spreads a total change over a number of frames,
 * starting from the mesh's current placement, and leaves the mesh at the last entry, so calls can
 * be chained. A player then picks the entry due by TickCounter, draws the mesh into FrameBuffer,
 * brings it to the screen and restores FrameBuffer behind it. The Players tests share a lit square
 * whose colour, 64, is looked for on the screen.
 */
#include "engine3d/placement_path.h"

#include "engine3d/depth_sort.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"
#include "gfx/framebuffer.h"
#include "show/timer.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FlatDistance;
using engine3d_test::MeshFileBuilder;

// Room for the given number of placements at 12 bytes each: two angles and two centre coordinates
// of 16 bits, and a 32-bit distance. The entries mean nothing until a record function has filled
// them.
PlacementPath allocPath(int frames) { return reinterpret_cast<PlacementPath>(show::allocBlock(frames * 12)); }

class PlacementPaths : public EngineTest {};

// Entry k is the start plus change * k / count, with the fraction dropped toward zero. Entry 0 is
// therefore the start itself, and the full change is not reached: 100 over 4 frames ends at 75.
TEST_F(PlacementPaths, RecordingStepsFromTheCurrentPlacement) {
    struct Case {
        const char* what;
        int16_t count;
        int16_t dAngleA, dCentreY;
        int32_t dDistance;
        int16_t startCentreY;
        // The three lists below run parallel to this one: element k of each belongs to path entry
        // probe[k], so all four need the same length.
        std::vector<int> probe;  // entries checked
        std::vector<int16_t> angleA, centreY;
        std::vector<int32_t> distance;
    };
    // In the second case entry 1 moves by -440 / 350 = -1.26, cut to -1, giving 299; rounding down
    // would give 298. Entry 349 moves by -438.7, cut to -438, giving -138. The third case steps by
    // 1000000, which needs the 32-bit distance.
    const Case cases[] = {
        {"4 placements of angle 100", 4, 100, 0, 0, 0, {0, 1, 2, 3}, {0, 25, 50, 75}, {0, 0, 0, 0}, {1000, 1000, 1000, 1000}},
        {"centre -440 over 350", 350, 0, -440, 0, 300, {0, 1, 349}, {0, 0, 0}, {300, 299, -138}, {1000, 1000, 1000}},
        {"distance past 16 bits", 3, 0, 0, 3000000, 0, {1, 2}, {0, 0}, {0, 0}, {1001000, 2001000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GouraudMesh mesh;
        placeGouraudMesh(mesh, 160, c.startCentreY, 0, 0, 1000);
        PlacementPath path = allocPath(c.count);
        recordGouraudMeshPath(c.count, 0, path, mesh, c.dAngleA, 0, 0, c.dCentreY, c.dDistance);
        for (size_t k = 0; k < c.probe.size(); ++k) {
            const Placement& p = path[c.probe[k]];
            EXPECT_EQ(p.angleA, c.angleA[k]) << c.probe[k];
            EXPECT_EQ(p.centreY, c.centreY[k]) << c.probe[k];
            EXPECT_EQ(p.distance, c.distance[k]) << c.probe[k];
            EXPECT_EQ(p.centreX, 160);
        }
        // The mesh is left at the last entry.
        EXPECT_EQ(mesh.angleA, path[c.count - 1].angleA);
        EXPECT_EQ(mesh.centreY, path[c.count - 1].centreY);
        EXPECT_EQ(mesh.distance, path[c.count - 1].distance);
        freePath(path);
    }
}

// The second call writes from entry 4 on and starts where the first left the mesh, at angle 75 and
// not at 100. Entries 3 and 4 are thus equal, and two changes of 100 end at 150.
TEST_F(PlacementPaths, SegmentsRepeatOnePlacementAtTheSeam) {
    TexturedMesh mesh;
    placeTexturedMesh(mesh, 0, 0, 0, 0, 0);
    PlacementPath path = allocPath(8);
    recordTexturedMeshPath(4, 0, path, mesh, 100, -40, 8, 0, 0);
    recordTexturedMeshPath(4, 4, path, mesh, 100, -40, 8, 0, 0);
    const int16_t angleA[8] = {0, 25, 50, 75, 75, 100, 125, 150};
    const int16_t angleB[8] = {0, -10, -20, -30, -30, -40, -50, -60};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(path[i].angleA, angleA[i]) << i;
        EXPECT_EQ(path[i].angleB, angleB[i]) << i;
        // A change of 8 over 4 frames is 2 per entry. The first segment ends at 3 * 2 = 6, which
        // is where the second begins.
        EXPECT_EQ(path[i].centreX, (i % 4) * 2 + (i >= 4 ? 6 : 0)) << i;
    }
}

TEST_F(PlacementPaths, BadRecordings) {
    GouraudMesh mesh;
    // A null path is reported as a failed allocation, so a caller can hand over the result of its
    // allocation unchecked. A count of 0, and freeing a null path, are internal errors instead.
    EXPECT_EQ(fatalMessageOf([&] { recordGouraudMeshPath(4, 0, nullptr, mesh, 1, 1, 1, 1, 1); }), show::MsgCantAllocMemory);
    PlacementPath path = allocPath(4);
    EXPECT_EQ(fatalMessageOf([&] { recordGouraudMeshPath(0, 0, path, mesh, 1, 1, 1, 1, 1); }), show::MsgInternalError);
    EXPECT_EQ(fatalMessageOf([&] { freePath(nullptr); }), show::MsgInternalError);
}

// The leftmost lit column of screen row 100, or -1.
int squareColumn(const uint8_t* screen) {
    // Row 100 runs through the square, which spans rows 80 to 120. Its pixels are 64 because base
    // colour 0 is added to the light of a normal of length 256 facing the viewer at scale 64: 256
    // * 64 >> 8. Before the square is on the screen the result is -1.
    for (int x = 0; x < 320; ++x) {
        if (screen[100 * 320 + x] == 64) return x;
    }
    return -1;
}

// A lit square moved one column per frame by a path; the timer runs at 60 Hz.
class Players : public EngineTest {
protected:
    Players() {
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        // The players draw through DrawTarget, so it has to point at the FrameBuffer allocated
        // just above.
        p.DrawTarget = p.FrameBuffer.pixels;
        allocDepthSortBuffer(100);
        initTextureEdgeTable();
        p.gouraudLighting = 1;
        p.gouraudLightScale = 64;
        square.faces.clear();
        const int16_t a = engine3d_test::addScreenVertex(square, 100, 80);
        const int16_t b = engine3d_test::addScreenVertex(square, 100, 120);
        const int16_t c = engine3d_test::addScreenVertex(square, 140, 120);
        const int16_t d = engine3d_test::addScreenVertex(square, 140, 80);
        for (auto& v : square.vertices) v.nz = 256;
        // The square is two triangles sharing the diagonal from a to c.
        square.face(0, a, b, c);
        square.face(0, a, c, d);
        show::startTimer(60);
    }
    // Filled by the tick handler while a player runs, one entry for each new position of the
    // square.
    std::vector<int> seen;
    MeshFileBuilder square;
};

TEST_F(Players, ShowsTheFrameDueByTheTicks) {
    struct Case {
        const char* what;
        int ticksPerInterrupt;
        std::vector<int> columns;  // the square's left edge on the screen, frame by frame
    };
    // An empty list stands for all columns from 100 to 129, filled in below. With three ticks per
    // interrupt the frame due rises by 3 up to 27; the next would be 30, past the end, so the last
    // frame, 29, is shown at column 129.
    const Case cases[] = {
        {"every tick its frame", 1, {}},
        {"three ticks between checks skip frames", 3, {100, 103, 106, 109, 112, 115, 118, 121, 124, 127, 129}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each timer interrupt counts `step` ticks and notes which frame the screen shows.
        std::atomic<uint32_t>* counter = &show::program().TickCounter;
        const int step = c.ticksPerInterrupt;
        const uint8_t* screen = machine_.video().memory();
        std::vector<int>* columns = &seen;
        // Installed anew for every case because the step differs. A column is noted only when it
        // differs from the one before, so a frame that stays up for several interrupts counts
        // once, and a screen without the square adds nothing.
        machine_.clock().setTickHandler([counter, step, screen, columns] {
            counter->fetch_add(uint32_t(step));
            const int column = squareColumn(screen);
            if (column >= 0 && (columns->empty() || columns->back() != column)) columns->push_back(column);
        });
        seen.clear();
        GouraudMesh mesh = loadGouraud(square);
        placeGouraudMesh(mesh, 160, 100, 0, 0, FlatDistance);
        PlacementPath path = allocPath(30);
        // A centre change of 30 over 30 frames moves the square one column per frame, so a column
        // minus 100 is the frame number.
        recordGouraudMeshPath(30, 0, path, mesh, 0, 0, 30, 0, 0);
        const uint32_t start = counter->load();
        EXPECT_EQ(playGouraudPath(30, 5, mesh, path, nullptr), 29);
        std::vector<int> expected = c.columns;
        if (expected.empty()) {
            for (int i = 0; i < 30; ++i) expected.push_back(100 + i);
        }
        // The last frame is on the screen when the player returns.
        seen.push_back(squareColumn(machine_.video().memory()));
        // The push above adds the last column without comparing it, so this also shows that the
        // player returned before an interrupt could note that frame: otherwise 129 would be there
        // twice.
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(mesh.centreX, 160 + 29);
        // Frame 0 is due at once and frame 29 after 29 ticks, so the player cannot return sooner.
        EXPECT_GE(counter->load() - start, 29u);
        // The mesh is erased from the FrameBuffer again.
        const uint8_t* fb = show::program().FrameBuffer.pixels;
        EXPECT_EQ(std::count(fb, fb + 64000, uint8_t(0)), 64000);
    }
}

TEST_F(Players, BackgroundAndMusicLimit) {
    uint8_t* background = show::allocBlock(64000);
    // The values run from 1 to 7, so the background can be told from black and from the square's
    // 64.
    for (int i = 0; i < 64000; ++i) background[i] = uint8_t(i % 7 + 1);
    GouraudMesh mesh = loadGouraud(square);
    placeGouraudMesh(mesh, 160, 100, 0, 0, FlatDistance);
    PlacementPath path = allocPath(10);
    recordGouraudMeshPath(10, 0, path, mesh, 0, 0, 10, 0, 0);

    // Sound on and the music already at the limit (the order is 0): nothing is drawn.
    show::program().soundActive = 1;
    // Placed only after the recording, which starts from the mesh's placement. A centre still at 1
    // after the call shows that the player did not apply any path entry.
    placeGouraudMesh(mesh, 1, 2, 3, 4, 5);
    std::fill(gfx::screenMemory(), gfx::screenMemory() + 64000, uint8_t(0xEE));
    EXPECT_EQ(playGouraudPath(10, 0, mesh, path, background), 0);
    EXPECT_EQ(mesh.centreX, 1);
    EXPECT_EQ(gfx::screenMemory()[0], 0xEE);

    // Below the limit the path plays out; the FrameBuffer ends as the background. The player's
    // animation starts at sceneStartTick.
    const uint32_t start = show::program().TickCounter.load();
    // The limit of 1 is above the music order of 0, so all ten frames run and the index of the
    // last one is returned.
    EXPECT_EQ(playGouraudPath(10, 1, mesh, path, background), 9);
    EXPECT_EQ(show::program().sceneStartTick, start);
    EXPECT_EQ(gfx::screenMemory()[0], 1);
    // At frame 9 the square starts at column 109, so column 120 lies inside it.
    EXPECT_EQ(gfx::screenMemory()[100 * 320 + 120], 64);
    EXPECT_TRUE(std::equal(background, background + 64000, show::program().FrameBuffer.pixels));
    EXPECT_EQ(fatalMessageOf([&] { playGouraudPath(0, 1, mesh, path, background); }), show::MsgInternalError);
}

// Without a background the player clears the whole FrameBuffer before its first frame: what an
// earlier scene left there does not show around the mesh.
TEST_F(Players, APlayerWithoutBackgroundStartsFromABlackFrame) {
    uint8_t* fb = show::program().FrameBuffer.pixels;
    std::fill(fb, fb + 64000, uint8_t(0x33));
    GouraudMesh mesh = loadGouraud(square);
    placeGouraudMesh(mesh, 160, 100, 0, 0, FlatDistance);
    PlacementPath path = allocPath(3);
    recordGouraudMeshPath(3, 0, path, mesh, 0, 0, 3, 0, 0);
    EXPECT_EQ(playGouraudPath(3, 1, mesh, path, nullptr), 2);
    const uint8_t* screen = gfx::screenMemory();
    // Both corner pixels lie outside the square in all three frames, so only the clearing can have
    // turned them from 0x33 to 0.
    EXPECT_EQ(screen[0], 0);
    EXPECT_EQ(screen[199 * 320 + 319], 0);
    EXPECT_EQ(screen[100 * 320 + 120], 64);  // the mesh itself
    EXPECT_EQ(std::count(fb, fb + 64000, uint8_t(0)), 64000);
}

// The environment map of each frame is made with the angles of the frame before (for the first
// frame, those the scene left): each frame's texture coordinates follow the placement one frame
// late. Five frames turning A by 10 each: the last map is that of angle 30, not 40.
TEST_F(Players, TheEnvironmentMapFollowsThePlacementOneFrameLate) {
    buildEnvMapTables();
    gfx::Picture texture = uniformTexture(64);
    // One normal per vertex slot, the first for the unused slot 0. They point in different
    // directions so that turning A by 10 changes the texture coordinates.
    const int16_t normals[][3] = {{0, 0, 0}, {120, -80, 180}, {-60, 150, 140}, {90, 90, -170}, {-200, -30, 100}};
    for (size_t i = 0; i < square.vertices.size(); ++i) {
        square.vertices[i].nx = normals[i][0];
        square.vertices[i].ny = normals[i][1];
        square.vertices[i].nz = normals[i][2];
    }
    TexturedMesh mesh = loadTextured(square);
    placeTexturedMesh(mesh, 160, 100, 0, 40, FlatDistance);
    PlacementPath path = allocPath(5);
    recordTexturedMeshPath(5, 0, path, mesh, 50, 0, 0, 0, 0);  // angle A 0, 10, 20, 30, 40
    EXPECT_EQ(playEnvMappedPath(5, 3, mesh, &texture, path, nullptr), 4);
    EXPECT_EQ(mesh.angleA, 40);

    // A second mesh, so that the coordinates the player left in the first stay untouched for the
    // comparison.
    TexturedMesh reference = loadTextured(square);
    // Angle 40 is tried as well to show that the comparison can tell the two maps apart: the
    // coordinates must match at 30 and differ at 40.
    for (const int16_t angleA : {30, 40}) {
        placeTexturedMesh(reference, 160, 100, angleA, 40, FlatDistance);
        // The map is computed from the angles just placed, without rendering, so the placement has
        // to come first.
        applyEnvMap(reference, &texture);
        bool same = true;
        for (int f = 0; f < mesh.faceCount; ++f) {
            for (int k = 0; k < 4; ++k) {
                same = same && mesh.faces[f].texCoords[size_t(k)].row == reference.faces[f].texCoords[size_t(k)].row &&
                       mesh.faces[f].texCoords[size_t(k)].column == reference.faces[f].texCoords[size_t(k)].column;
            }
        }
        EXPECT_EQ(same, angleA == 30) << "map of angle " << angleA;
    }
}

TEST_F(Players, EnvMappedPlayerGivesEveryFaceTheTexture) {
    buildEnvMapTables();
    gfx::Picture texture = uniformTexture(64);
    TexturedMesh mesh = loadTextured(square);
    placeTexturedMesh(mesh, 160, 100, 0, 0, FlatDistance);
    PlacementPath path = allocPath(5);
    recordTexturedMeshPath(5, 0, path, mesh, 0, 0, 5, 0, 0);
    EXPECT_EQ(playEnvMappedPath(5, 3, mesh, &texture, path, nullptr), 4);
    EXPECT_EQ(mesh.faces[1].texture, &texture);
    EXPECT_EQ(mesh.faces[1].texCoords[0].column, 128);  // normals along z at angles 0
    // At the last frame, 4, the square starts at column 104, so column 110 is covered. The texture
    // is 64 throughout, so the pixel is 64 wherever the map points.
    EXPECT_EQ(gfx::screenMemory()[100 * 320 + 110], 64);
    // Both triangles of the square face the viewer.
    EXPECT_EQ(show::program().visibleFaceCount, 2);
}

}  // namespace
