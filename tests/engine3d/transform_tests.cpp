#include "engine3d/transform.h"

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

TEST_F(Transform, ProjectsVerticesOfBothKinds) {
    struct Case {
        const char* what;
        int16_t fileX, y, z;
        int32_t angleA, angleB, distance;
        int16_t screenX, screenY;
        int32_t depth;
    };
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
