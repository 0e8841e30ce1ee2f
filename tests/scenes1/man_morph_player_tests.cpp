// The man scene's shape-change player and offsets, on small meshes of the engine's test kit.
#include "scenes1/man_morph_player.h"

#include <algorithm>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "scenes1/man_offsets.h"
#include "show/timer.h"
#include "tests/engine3d/engine3d_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::MeshFileBuilder;
using scenes1::MorphOffsets;

// A hand-made record of `count` vertices for the offset arithmetic (no file, no faces).
struct LooseVertices {
    std::vector<GouraudVertex> vertices;
    GouraudMesh mesh;
    // The mesh points into the vector's storage, so the vector must not be resized while the mesh
    // is in use, and a copied LooseVertices would still point at the vertices of its source.
    explicit LooseVertices(int count) : vertices(size_t(count)) {
        mesh.vertices = vertices.data();
        mesh.vertexCount = int16_t(count);
    }
};

// Each coordinate becomes base + offset * v / frames, where the share of the offset is truncated
// toward zero and the sum is cut to 16 bits: 32000 + 1000 gives 33000, stored as -32536.
TEST(MorphOffsets, StepsAreTruncatedShareOfTheOffset) {
    struct Case {
        int16_t base, offset;
        uint16_t v;
        int16_t frames, expected;
    };
    const Case cases[] = {
        {0, -7, 1, 3, -2},          // -7/3 truncates toward zero
        {0, 7, 2, 3, 4},
        {100, 820, 819, 820, 919},  // the last entry never reaches base + offset
        {100, 601, 300, 601, 400},  // a late morph covers the offset in fewer frames
        {-5, -601, 600, 601, -605},
        {0, 32767, 819, 820, 32727},
        {32000, 1000, 10, 10, -32536},  // cut to 16 bits
    };
    for (const Case& c : cases) {
        LooseVertices m(2);
        // The base holds x, y, z in turn for each record, here zeros for record 0 and then record
        // 1, the one checked. Its three coordinates differ by one, so swapped axes would show.
        std::vector<int16_t> base = {0, 0, 0, c.base, int16_t(c.base + 1), int16_t(c.base - 1)};
        std::vector<int16_t> dx = {0, c.offset}, dy = {0, c.offset}, dz = {0, c.offset};
        const MorphOffsets o{dx.data(), dy.data(), dz.data(), 2};
        // The product needs more than 16 bits: 32767 * 819 is 26836173, and only the division by
        // 820 brings it back to 32727.
        scenes1::placeMorphedVertices(m.mesh, base.data(), o, c.v, c.frames);
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.v << " x " << c.offset << " / " << c.frames);
        EXPECT_EQ(m.vertices[1].x, c.expected);
        EXPECT_EQ(m.vertices[1].y, int16_t(c.expected + 1));
        EXPECT_EQ(m.vertices[1].z, int16_t(c.expected - 1));
    }
}

class MorphOffsetsBuilt : public EngineTest {};

// An offset is the target coordinate minus the starting one, for example -40 - (-20) = -20 for y
// of record 1.
TEST_F(MorphOffsetsBuilt, DifferencesOfTwoMeshesAndAddingThem) {
    LooseVertices from(3), to(3);
    from.vertices[1] = {.x = 10, .y = -20, .z = 30};
    to.vertices[1] = {.x = 15, .y = -40, .z = 30};
    from.vertices[2] = {.x = 1, .y = -32768, .z = 0};
    to.vertices[2] = {.x = -32768, .y = 32767, .z = 0};
    MorphOffsets o = scenes1::allocMorphOffsets(3);
    scenes1::buildMorphOffsets(from.mesh, to.mesh, o);
    EXPECT_EQ(o.x[0], 0);
    EXPECT_EQ(o.x[1], 5);
    EXPECT_EQ(o.y[1], -20);
    EXPECT_EQ(o.z[1], 0);
    EXPECT_EQ(o.x[2], 32767);  // -32769 cut to 16 bits
    EXPECT_EQ(o.y[2], -1);     // 65535 cut to 16 bits
    // Adding wraps the same way as subtracting, so even cut offsets lead exactly to the target: 1
    // + 32767 = 32768 is stored as -32768, and -32768 - 1 as 32767.
    scenes1::addMorphOffsets(from.mesh, o);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(from.vertices[size_t(j)].x, to.vertices[size_t(j)].x) << j;
        EXPECT_EQ(from.vertices[size_t(j)].y, to.vertices[size_t(j)].y) << j;
    }
    scenes1::freeMorphOffsets(o);
    EXPECT_EQ(o.x, nullptr);
}

// The first two refusals have separate causes: meshes of unequal vertex counts, then equal meshes
// of four vertices with room for only three offsets. Adding checks the room as well.
TEST_F(MorphOffsetsBuilt, Refusals) {
    LooseVertices three(3), four(4);
    MorphOffsets small = scenes1::allocMorphOffsets(3);
    EXPECT_EQ(fatalMessageOf([&] { scenes1::buildMorphOffsets(three.mesh, four.mesh, small); }), show::MsgInternalError);
    LooseVertices otherFour(4);
    EXPECT_EQ(fatalMessageOf([&] { scenes1::buildMorphOffsets(four.mesh, otherFour.mesh, small); }), show::MsgInternalError);
    EXPECT_EQ(fatalMessageOf([&] { scenes1::addMorphOffsets(four.mesh, small); }), show::MsgInternalError);
    // The cap now equals the memory in use, so no further block can be had. It comes last because
    // the offsets above had to be allocated first.
    machine_.memory().setCapParagraphs(machine_.memory().paragraphsInUse());
    EXPECT_EQ(fatalMessageOf([&] { scenes1::allocMorphOffsets(660); }), show::MsgCantAllocMemory);
}

// A lit square (columns 100-139, rows 80-119, colour 0 + light) on a path of 1 column per entry.
class MorphPlayer : public EngineTest {
protected:
    // Prepares what the player expects to find: a draw target, the depth-sort buffer, a mesh that
    // already carries its light values, a recorded path, the work buffer and a running timer.
    MorphPlayer() {
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        p.DrawTarget = p.FrameBuffer.pixels;
        allocDepthSortBuffer(100);
        p.gouraudLighting = 1;
        p.gouraudLightScale = 64;
        const int16_t a = engine3d_test::addScreenVertex(square, 100, 80);
        const int16_t b = engine3d_test::addScreenVertex(square, 100, 120);
        const int16_t c = engine3d_test::addScreenVertex(square, 140, 120);
        const int16_t d = engine3d_test::addScreenVertex(square, 140, 80);
        for (auto& v : square.vertices) v.nz = 256;
        square.face(0, a, b, c);
        square.face(0, a, c, d);
        mesh = loadGouraud(square);
        placeGouraudMesh(mesh, 160, 100, 0, 0, engine3d_test::FlatDistance);
        renderGouraudMesh(mesh);  // lit once: light 64 everywhere
        path = reinterpret_cast<PlacementPath>(show::allocBlock(40 * 12));
        placeGouraudMesh(mesh, 160, 100, 0, 0, engine3d_test::FlatDistance);
        // Forty columns over 40 entries put centreX at 160 + i in entry i, so a test can tell from
        // the square's column which entry was drawn last.
        recordGouraudMeshPath(40, 0, path, mesh, 0, 0, 40, 0, 0);
        work = show::allocBlock(mesh.vertexCount * scenes1::MorphWorkBytesPerVertex);
        background = show::allocBlock(64000);
        // The values run from 200 to 206 and so never match the square's colours 5 and 64. As 320
        // is not a multiple of 7, neighbouring rows differ, and a patch restored from the row
        // above or below would show.
        for (int i = 0; i < 64000; ++i) background[i] = uint8_t(200 + i % 7);
        show::startTimer(60);
    }
    // The leftmost column of screen row 100 in the square's colour, or -1.
    int squareColumn(uint8_t colour) {
        // Reads video memory, not the FrameBuffer, so it finds what was last shown. Row 100
        // crosses the square, which covers rows 80 to 119.
        const uint8_t* screen = machine_.video().memory();
        for (int x = 0; x < 320; ++x) {
            if (screen[100 * 320 + x] == colour) return x;
        }
        return -1;
    }
    // True once the player has erased the mesh from the FrameBuffer again; the screen still shows
    // the last frame at that point.
    bool frameBufferIsBackground() const {
        return std::equal(background, background + 64000, show::program().FrameBuffer.pixels);
    }

    MeshFileBuilder square;
    GouraudMesh mesh;
    PlacementPath path = nullptr;
    // Sized by vertex count, MorphWorkBytesPerVertex for each; the player refuses to run without
    // it.
    uint8_t* work = nullptr;
    uint8_t* background = nullptr;
};

TEST_F(MorphPlayer, LeavesOnceTheTicksPassTheLastEntry) {
    struct Case {
        const char* what;
        int ticksPerInterrupt;
        int16_t framesDrawn, lastEntry;
    };
    const Case cases[] = {
        {"every tick its entry", 1, 10, 9},
        {"four ticks per check: 0, 4, 8, then past the end", 4, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<uint32_t>* counter = &show::program().TickCounter;
        const uint32_t step = uint32_t(c.ticksPerInterrupt);
        // Each interrupt advances the counter by the case's step. With four ticks, entries 0, 4
        // and 8 are drawn, and 12 lies past the 10 entries, which leaves three frames.
        machine_.clock().setTickHandler([counter, step] { counter->fetch_add(step); });
        // If the player lit the mesh again, the light would return to 64 and the search for colour
        // 5 below would find nothing.
        for (int j = 1; j < mesh.vertexCount; ++j) mesh.vertices[j].light = 5;  // kept: no lighting while playing
        EXPECT_EQ(scenes1::playMorphPath(10, 16, mesh, path, background, nullptr, work), c.framesDrawn);
        EXPECT_EQ(mesh.centreX, 160 + c.lastEntry);
        EXPECT_EQ(squareColumn(5), 100 + c.lastEntry);
        // Lighting is off only during the play; the flag must be back for whatever is drawn next.
        EXPECT_EQ(show::program().gouraudLighting, 1);
        EXPECT_TRUE(frameBufferIsBackground());
    }
}

TEST_F(MorphPlayer, ShapeMovesTowardsTheOffsetAndTheBaseComesBack) {
    // Every vertex moves 40 columns to the right over the 10 frames; the last frame drawn is at
    // 9/10 of the way, 36 columns.
    std::vector<int16_t> dx(size_t(mesh.vertexCount), 0), dy(size_t(mesh.vertexCount), 40), dz(size_t(mesh.vertexCount), 0);
    // The shift is in y because, with both angles at 0, a vertex's y runs along the screen
    // columns.
    const MorphOffsets o{dx.data(), dy.data(), dz.data(), mesh.vertexCount};
    const int16_t baseY = mesh.vertices[1].y;
    // Starting at path + 20 plays entries 20 to 29, so the path adds 29 columns and the shape
    // change 40 * 9 / 10 = 36: the left edge ends at 100 + 29 + 36 = 165.
    EXPECT_EQ(scenes1::playMorphPath(10, 16, mesh, path + 20, background, &o, work), 10);
    EXPECT_EQ(mesh.centreX, 160 + 29);
    EXPECT_EQ(squareColumn(64), 100 + 29 + 36);
    EXPECT_EQ(mesh.minX, 100 + 29 + 36);
    // The moved shape exists only while playing; on return the vertices hold their base values
    // again.
    EXPECT_EQ(mesh.vertices[1].y, baseY);
    EXPECT_TRUE(frameBufferIsBackground());

    // Offsets that hold fewer values than the mesh has records are refused.
    const MorphOffsets tooFew{dx.data(), dy.data(), dz.data(), int16_t(mesh.vertexCount - 1)};
    EXPECT_EQ(fatalMessageOf([&] { scenes1::playMorphPath(10, 16, mesh, path, background, &tooFew, work); }),
              show::MsgInternalError);
    // The work buffer is required even when there are no offsets to apply.
    EXPECT_EQ(fatalMessageOf([&] { scenes1::playMorphPath(10, 16, mesh, path, background, nullptr, nullptr); }),
              show::MsgInternalError);
}

TEST_F(MorphPlayer, MusicAtTheStopOrderEndsItBeforeAnyFrame) {
    testing_support::playScriptedMusic(machine_, show::program()).setOrder(16);
    // A value found in neither the background nor the square, so it survives only if no frame
    // reaches the screen.
    std::fill(gfx::screenMemory(), gfx::screenMemory() + 64000, uint8_t(0xEE));
    EXPECT_EQ(scenes1::playMorphPath(10, 16, mesh, path, background, nullptr, work), 0);
    EXPECT_EQ(gfx::screenMemory()[0], 0xEE);
    // The early exit has to leave the lighting flag set too.
    EXPECT_EQ(show::program().gouraudLighting, 1);
    // Below the stop order it plays.
    EXPECT_EQ(scenes1::playMorphPath(10, 17, mesh, path, background, nullptr, work), 10);
}

TEST_F(MorphPlayer, NoBackgroundClearsAndAMeshRightOfTheScreenErasesNothing) {
    // No background: colour 0 everywhere but the square.
    EXPECT_EQ(scenes1::playMorphPath(3, 16, mesh, path, nullptr, nullptr, work), 3);
    EXPECT_EQ(gfx::screenMemory()[0], 0);
    // Three frames end on entry 2, so the square's left edge is at 100 + 2.
    EXPECT_EQ(squareColumn(64), 102);
    // A path whose mesh lies wholly right of the screen: its box is empty once clipped.
    placeGouraudMesh(mesh, 458, 100, 0, 0, engine3d_test::FlatDistance);
    // Overwrites the first five entries. A centre at 458 lies 298 columns right of the usual 160,
    // so the square starts at column 398 and has no part on the screen.
    recordGouraudMeshPath(5, 0, path, mesh, 0, 0, 5, 0, 0);
    // Frames with nothing visible still count, so the timing of the path is kept while the mesh is
    // outside.
    EXPECT_EQ(scenes1::playMorphPath(5, 16, mesh, path, background, nullptr, work), 5);
    EXPECT_EQ(mesh.minX, 320);  // the box starts there
    EXPECT_GT(mesh.maxX, 400);
    EXPECT_TRUE(frameBufferIsBackground());
    // The screen must show the plain background, which also proves that the black frames of the
    // first play were replaced.
    EXPECT_TRUE(std::equal(background, background + 64000, gfx::screenMemory()));
}

}  // namespace
