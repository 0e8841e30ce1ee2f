/*
 * Checks how mesh vertices become screen positions and depths, and which results a mesh keeps from
 * that step. A test builds vertices in file form, loads them as a textured mesh, a Gouraud mesh or
 * both, stores a placement (centre, two angles, distance), runs the transform and reads the
 * vertices back. Placement has to come first, because the transform works from the stored values.
 * Loaded vertices are read from index 1, as entry 0 is a placeholder. Expected values are either
 * worked out by hand or computed by a plain reference formula.
 */
#include "engine3d/transform.h"

#include <tuple>

#include "engine3d/mesh_render.h"
#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::MeshFileBuilder;

class Transform : public EngineTest {};

// One vertex given in file coordinates (x is negated on loading).
MeshFileBuilder oneVertex(int16_t x, int16_t y, int16_t z) {
    MeshFileBuilder m;
    m.add(x, y, z);
    return m;
}

// Runs each case through both mesh kinds, since they have separate transforms that must agree: the
// textured one through renderTexturedMesh in its transform-only mode, the Gouraud one by a direct
// call.
TEST_F(Transform, ProjectsVerticesOfBothKinds) {
    struct Case {
        const char* what;
        int16_t fileX, y, z;
        int32_t angleA, angleB, distance;
        int16_t screenX, screenY;
        int32_t depth;
    };
    // D is the distance plus the vertex's depth. A model y of 10 gives X' = 640, and 640 x 500 /
    // 20480 = 15.6 is cut to 15, so column 175. In the last case D = 320 - 640 = -320, so the
    // quotient is -1000 and the point lands on the opposite side of the centre.
    const Case cases[] = {
        // X' = -2560, Y' = 2560, Z' = -2560, D = 17920: 160 - 71 (71.4 truncated), 100 - 57.
        {"cube corner", -40, -40, 40, 0, 0, 20480, 89, 43, -2560},
        {"model y points right", 0, 10, 0, 0, 0, 20480, 175, 100, 0},
        {"model x points up", -10, 0, 0, 0, 0, 20480, 160, 88, 0},
        {"model z points at the viewer", 0, 0, 10, 0, 0, 20480, 160, 100, -640},
        {"angle 512 is angle 0", -40, -40, 40, 512, 512, 20480, 89, 43, -2560},
        {"a quarter turn of A turns y downwards", 0, 10, 0, 128, 0, 20480, 160, 112, 0},
        {"D = 0 goes to 5000, 5000", 0, 0, 10, 0, 0, 640, 5000, 5000, -640},
        {"behind the viewer", 0, 10, 10, 0, 0, 320, 160 - 1000, 100, -640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexturedMesh t = loadTextured(oneVertex(c.fileX, c.y, c.z));
        placeTexturedMesh(t, 160, 100, c.angleA, c.angleB, c.distance);
        renderTexturedMesh(t, RenderTransformOnly);
        EXPECT_EQ(t.vertices[1].screenX, c.screenX);
        EXPECT_EQ(t.vertices[1].screenY, c.screenY);
        EXPECT_EQ(t.vertices[1].depth, c.depth);

        GouraudMesh g = loadGouraud(oneVertex(c.fileX, c.y, c.z));
        placeGouraudMesh(g, 160, 100, c.angleA, c.angleB, c.distance);
        transformGouraudMesh(g);
        EXPECT_EQ(g.vertices[1].screenX, c.screenX);
        EXPECT_EQ(g.vertices[1].screenY, c.screenY);
        EXPECT_EQ(g.vertices[1].depth, c.depth);
    }
}

// Every vertex of a small mesh at angle pairs all round both turns, against the rotation and
// projection written out plainly in 64-bit arithmetic (no intermediate value comes near 32 bits).
TEST_F(Transform, GeneralAnglesAgainstAPlainReference) {
    MeshFileBuilder m;
    const int16_t positions[][3] = {{37, -52, 71}, {-90, 13, -44}, {5, 88, -19}, {-61, -77, 26}, {120, 3, 0}};
    for (const auto& v : positions) m.add(v[0], v[1], v[2]);
    TexturedMesh t = loadTextured(m);
    GouraudMesh g = loadGouraud(m);
    const resources::SineTable& table = show::program().sineTable;
    int mismatches = 0;
    for (int a = 0; a < 512; a += 7) {
        for (int b = 0; b < 512; b += 5) {
            placeTexturedMesh(t, 150, 90, a, b, 15000);
            transformTexturedMesh(t);
            placeGouraudMesh(g, 150, 90, a, b, 15000);
            transformGouraudMesh(g);
            // The tables are indexed directly, so the reference needs a and b within 0 .. 511;
            // both loops stay in that range.
            const int64_t sa = table.sine[a], ca = table.cosine[a], sb = table.sine[b], cb = table.cosine[b];
            for (int i = 1; i < t.vertexCount; ++i) {
                const int64_t x = t.vertices[i].x, y = t.vertices[i].y, z = t.vertices[i].z;
                // The shifts round towards minus infinity and the divisions below towards zero.
                // Expected values depend on this difference for negative coordinates, so a shift
                // can't be swapped for a division.
                const int64_t rx = (x * sa + y * ca) >> 2;
                const int64_t ry = ((x * (ca * cb) >> 8) - (y * (sa * cb) >> 8) + z * sb) >> 2;
                const int64_t rz = ((x * (ca * sb) >> 8) - (y * (sa * sb) >> 8) - z * cb) >> 2;
                // The longest position here is about 120 units, which makes rz at most about 7700
                // in size. D therefore stays positive and the reference needs no branch for D = 0.
                const int64_t d = rz + 15000;
                const int16_t screenX = int16_t(150 + int16_t(rx * 500 / d));
                const int16_t screenY = int16_t(90 - int16_t(ry * 400 / d));
                for (const auto& [sx, sy, depth] : {std::tuple{t.vertices[i].screenX, t.vertices[i].screenY, t.vertices[i].depth},
                                                     std::tuple{g.vertices[i].screenX, g.vertices[i].screenY, g.vertices[i].depth}}) {
                    // The counter goes up only on a mismatch, because && skips it otherwise. The
                    // first five mismatches are reported in detail and the rest are just counted,
                    // so one broken formula doesn't flood the log.
                    if ((sx != screenX || sy != screenY || depth != rz) && ++mismatches <= 5) {
                        ADD_FAILURE() << "angles " << a << ", " << b << " vertex " << i << ": (" << sx << ", " << sy
                                      << ", " << depth << ") instead of (" << screenX << ", " << screenY << ", " << rz
                                      << ")";
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Angles wrap modulo 512 for negative values too. All three coordinates are nonzero, so both turns
// affect the result, and the last check rules out two vertices that agree merely by sitting at the
// centre column.
TEST_F(Transform, AngleMinusOneIs511) {
    TexturedMesh a = loadTextured(oneVertex(-40, 25, 33));
    TexturedMesh b = loadTextured(oneVertex(-40, 25, 33));
    placeTexturedMesh(a, 160, 100, -1, -1, 9000);
    placeTexturedMesh(b, 160, 100, 511, 511, 9000);
    transformTexturedMesh(a);
    transformTexturedMesh(b);
    EXPECT_EQ(a.vertices[1].screenX, b.vertices[1].screenX);
    EXPECT_EQ(a.vertices[1].screenY, b.vertices[1].screenY);
    EXPECT_EQ(a.vertices[1].depth, b.vertices[1].depth);
    EXPECT_NE(a.vertices[1].screenX, 160);
}

// The centre and angles are cut to 16 bits, so 0x20005 becomes 5, but they are not reduced to one
// turn: -3 stays -3, which leaves the wrapping to the transform.
TEST_F(Transform, PlacementKeepsTheLow16BitsAndTheWholeDistance) {
    TexturedMesh t;
    placeTexturedMesh(t, 0x10000 + 160, -65536 + 100, 0x20005, -3, 0x12345678);
    EXPECT_EQ(t.centreX, 160);
    EXPECT_EQ(t.centreY, 100);
    EXPECT_EQ(t.angleA, 5);
    EXPECT_EQ(t.angleB, -3);
    EXPECT_EQ(t.distance, 0x12345678);
}

// Screen box with maxima one past the largest coordinate; needsClipping from unsigned comparisons.
TEST_F(Transform, BoundingBoxAndClipping) {
    // At angles 0 and distance 32000: screenX = 160 + 64 y 500 / 32000 = 160 + y and
    // screenY = 100 - 64 x 400 / 32000 = 100 - 0.8 x (truncated toward zero).
    struct Case {
        const char* what;
        int16_t y0, y1;        // model y of two vertices: columns 160 + y
        int16_t x0, x1;        // loaded model x: rows 100 - 0.8 x
        int16_t minX, maxX, minY, maxY, clipping;
    };
    // Model x -124 gives 100 + 99.2, cut to row 199, so maxY is 200. Reaching column 319 and row
    // 199 already sets the flag although the mesh fits, while ending one column and one row
    // earlier does not. A minimum of -1 is 65535 as an unsigned number, so it counts as beyond the
    // screen.
    const Case cases[] = {
        {"inside", -100, 100, -100, 100, 60, 261, 20, 181, 0},
        {"columns 0 .. 319, rows 0 .. 199", -160, 159, -124, 125, 0, 320, 0, 200, 1},
        {"columns 0 .. 318, rows 1 .. 198", -160, 158, -123, 124, 0, 319, 1, 199, 0},
        {"left of the screen", -161, 0, 0, 10, -1, 161, 92, 101, 1},
        {"above the screen", 0, 10, 0, 127, 160, 171, -1, 101, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshFileBuilder m;
        // Negated here because loading negates x again, which leaves the loaded x equal to the one
        // in the table.
        m.add(int16_t(-c.x0), c.y0, 0);
        m.add(int16_t(-c.x1), c.y1, 0);
        TexturedMesh t = loadTextured(m);
        placeTexturedMesh(t, 160, 100, 0, 0, 32000);
        transformTexturedMesh(t);
        EXPECT_EQ(t.minX, c.minX);
        EXPECT_EQ(t.maxX, c.maxX);
        EXPECT_EQ(t.minY, c.minY);
        EXPECT_EQ(t.maxY, c.maxY);
        EXPECT_EQ(t.needsClipping, c.clipping);
    }
}

// The odd values 77, 1234 and 9 are markers that any write would replace. Column 1234 is also far
// off the screen, so needsClipping staying 0 shows that the placeholder vertex has no part in the
// screen box.
TEST_F(Transform, TransformOnlyLeavesFacesSortBufferAndPlaceholderAlone) {
    show::program().visibleFaceCount = 77;
    TexturedMesh t = loadTextured(engine3d_test::cubeMesh());
    t.vertices[0].screenX = 1234;
    t.faces[3].visible = 9;
    placeTexturedMesh(t, 160, 100, 10, 20, 20480);
    renderTexturedMesh(t, RenderTransformOnly);
    EXPECT_EQ(t.vertices[0].screenX, 1234);
    EXPECT_EQ(t.faces[3].visible, 9);
    EXPECT_EQ(show::program().visibleFaceCount, 77);
    EXPECT_EQ(t.needsClipping, 0);
}

}  // namespace
