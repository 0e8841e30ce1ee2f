#include "engine3d/depth_sort.h"
#include "engine3d/gouraud_fill.h"
#include "engine3d/mesh_render.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FlatDistance;
using engine3d_test::MeshFileBuilder;

class GouraudRender : public EngineTest {
protected:
    GouraudRender() { allocDepthSortBuffer(100); }

    // One front-facing triangle around (120 .. 200, 60 .. 140) with every normal (nx, ny, nz).
    GouraudMesh triangle(uint8_t baseColour, int16_t nx, int16_t ny, int16_t nz) {
        MeshFileBuilder m;
        const int16_t a = engine3d_test::addScreenVertex(m, 120, 60);
        const int16_t b = engine3d_test::addScreenVertex(m, 120, 140);
        const int16_t c = engine3d_test::addScreenVertex(m, 200, 60);
        for (int16_t v : {a, b, c}) {
            m.vertices[size_t(v)].nx = nx;
            m.vertices[size_t(v)].ny = ny;
            m.vertices[size_t(v)].nz = nz;
        }
        m.face(baseColour, a, b, c);
        GouraudMesh mesh = loadGouraud(m);
        placeGouraudMesh(mesh, 160, 100, 0, 0, FlatDistance);
        return mesh;
    }
};

TEST_F(GouraudRender, LightFromTheNormalsRotatedDepth) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    struct Case {
        const char* what;
        int16_t nx, ny, nz;
        int16_t angleB;
        int16_t scale;
        uint8_t light;
    };
    const Case cases[] = {
        {"towards the viewer, scale 64", 0, 0, 256, 0, 64, 64},
        {"away from the viewer, scale 64", 0, 0, -256, 0, 64, 64},
        {"towards the viewer, scale 128", 0, 0, 256, 0, 128, 128},
        {"towards the viewer, scale 32", 0, 0, 256, 0, 32, 32},
        {"length 253, scale 80", 0, 0, 253, 0, 80, 79},
        {"perpendicular", 256, 0, 0, 0, 64, 0},
        {"model x turned to the viewer", 256, 0, 0, 128, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GouraudMesh mesh = triangle(0, c.nx, c.ny, c.nz);
        mesh.angleB = c.angleB;
        p.gouraudLightScale = c.scale;
        p.gouraudBlendMode = GouraudBlendNoDraw;
        renderGouraudMesh(mesh);
        EXPECT_EQ(mesh.vertices[1].light, c.light);
    }
}

// Lights at angle pairs all round both turns and every light scale the scenes use, against the
// formula written out plainly: N = (nx (ca sb) >> 8) - (ny (sa sb) >> 8) - nz cb, then
// |((-(N >> 8)) x scale) >> 8| or, at scale 128, |-(N >> 9)|. The shifts round toward minus
// infinity, so a negative N that is no multiple of 256 lights differently from N / 256.
TEST_F(GouraudRender, LightAtGeneralAnglesAgainstAPlainReference) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudBlendMode = GouraudBlendNoDraw;
    MeshFileBuilder m;
    const int16_t normals[][3] = {{-173, 91, 201}, {255, -3, 7}, {0, -129, -255}, {37, 200, -120}, {-1, 1, -1}};
    for (const auto& n : normals) m.add(0, 0, 0, n[0], n[1], n[2]);
    GouraudMesh mesh = loadGouraud(m);
    const resources::SineTable& table = p.sineTable;
    int mismatches = 0, negativeOdd = 0;
    for (const int16_t scale : {32, 63, 64, 80, 128}) {
        p.gouraudLightScale = scale;
        for (int a = 0; a < 512; a += 9) {
            for (int b = 0; b < 512; b += 7) {
                placeGouraudMesh(mesh, 160, 100, a, b, 20000);
                renderGouraudMesh(mesh);
                const int64_t sa = table.sine[a], ca = table.cosine[a], sb = table.sine[b], cb = table.cosine[b];
                for (int i = 1; i < mesh.vertexCount; ++i) {
                    const GouraudVertex& v = mesh.vertices[i];
                    const int64_t n = ((v.nx * (ca * sb)) >> 8) - ((v.ny * (sa * sb)) >> 8) - v.nz * cb;
                    if (n < 0 && n % 256 != 0) ++negativeOdd;
                    const int64_t light = scale == 128 ? -(n >> 9) : ((-(n >> 8)) * scale) >> 8;
                    const auto expected = uint8_t((light < 0 ? -light : light) & 0xFF);
                    if (v.light != expected && ++mismatches <= 5) {
                        ADD_FAILURE() << "scale " << scale << " angles " << a << ", " << b << " vertex " << i << ": "
                                      << int(v.light) << " instead of " << int(expected);
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(negativeOdd, 1000);  // the cases where the rounding matters are well represented
}

// Base colour 192 with light 70 is colour 262, drawn as index 6.
TEST_F(GouraudRender, OnlyTheColoursLowByteIsDrawn) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudLightScale = 70;
    GouraudMesh mesh = triangle(192, 0, 0, 256);
    std::fill(target, target + 64000, uint8_t(0xEE));
    renderGouraudMesh(mesh);
    EXPECT_EQ(mesh.vertices[1].light, 70);
    EXPECT_EQ(pixel(130, 70), 6);
    EXPECT_EQ(pixel(110, 70), 0xEE);

    // Without lighting the light bytes of the last lit render stay.
    p.gouraudLighting = 0;
    p.gouraudLightScale = 10;
    renderGouraudMesh(mesh);
    EXPECT_EQ(mesh.vertices[1].light, 70);
}

TEST_F(GouraudRender, BlendModeSwitches) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudLightScale = 64;

    // -123: transform, sort and light, draw nothing.
    GouraudMesh mesh = triangle(0, 0, 0, 256);
    std::fill(target, target + 64000, uint8_t(0xEE));
    p.gouraudBlendMode = GouraudBlendNoDraw;
    renderGouraudMesh(mesh);
    EXPECT_EQ(mesh.vertices[1].screenX, 120);
    EXPECT_EQ(mesh.minX, 120);
    EXPECT_EQ(mesh.vertices[1].light, 64);
    EXPECT_EQ(std::count(target, target + 64000, uint8_t(0xEE)), 64000);
    EXPECT_EQ(p.gouraudTwoSided, 1);

    // Translucent: the pixel below averaged in; the switch to two-sided stays after the call.
    p.gouraudTwoSided = 0;
    p.gouraudBlendMode = 1;
    std::fill(target, target + 64000, uint8_t(200));
    renderGouraudMesh(mesh);
    EXPECT_EQ(pixel(130, 70), 100 + 32);
    EXPECT_EQ(p.gouraudTwoSided, 1);

    // Opaque again, but still two-sided: a face wound away from the viewer is drawn.
    p.gouraudBlendMode = 0;
    mesh.angleB = 256;  // half a turn of the second angle turns the face over
    std::fill(target, target + 64000, uint8_t(0xEE));
    renderGouraudMesh(mesh);
    EXPECT_NE(std::count(target, target + 64000, uint8_t(0xEE)), 64000);
    p.gouraudTwoSided = 0;
    std::fill(target, target + 64000, uint8_t(0xEE));
    renderGouraudMesh(mesh);
    EXPECT_EQ(std::count(target, target + 64000, uint8_t(0xEE)), 64000);
}

// Faces partly off the screen go to the clipped filler; the rest of the screen stays as it was.
TEST_F(GouraudRender, ClippedFaces) {
    show::program().gouraudLighting = 1;
    show::program().gouraudLightScale = 64;
    MeshFileBuilder m;
    // One face over the left edge, one over the right (a face needs a corner in a screen column to
    // be drawn at all).
    for (int left : {-20, 200}) {
        const int16_t a = engine3d_test::addScreenVertex(m, left, 100);
        const int16_t b = engine3d_test::addScreenVertex(m, left, 180);
        const int16_t c = engine3d_test::addScreenVertex(m, left + 140, 100);
        for (int16_t v : {a, b, c}) m.vertices[size_t(v)].nz = 256;
        m.face(0, a, b, c);
    }
    GouraudMesh mesh = loadGouraud(m);
    placeGouraudMesh(mesh, 160, 100, 0, 0, FlatDistance);
    std::fill(target, target + 65536, uint8_t(0xEE));
    renderGouraudMesh(mesh);
    EXPECT_EQ(mesh.needsClipping, 1);
    EXPECT_EQ(pixel(0, 100), 64);
    EXPECT_EQ(pixel(0, 150), 64);
    EXPECT_EQ(pixel(0, 170), 0xEE);  // the slanted edge has left the screen here
    EXPECT_EQ(pixel(319, 101), 64);
    EXPECT_EQ(pixel(160, 99), 0xEE);
    EXPECT_EQ(pixel(0, 180), 0xEE);  // the lowest row
    EXPECT_EQ(std::count(target + 64000, target + 65536, uint8_t(0xEE)), 1536);
}

// A lit torus at placements wholly on the screen and over its edges, opaque and translucent (where
// a face drawn twice or left out changes the picture), against a plain loop that hands the sorted
// entries to the fillers one by one into a second picture.
TEST_F(GouraudRender, DrawsTheSortedFacesAsAPlainLoopDoes) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudLightScale = 63;
    freeDepthSortBuffer();
    allocDepthSortBuffer(3000);
    GouraudMesh mesh = loadGouraud(engine3d_test::torusMesh(30, 12, 70, 28, [](int i) { return (i % 4) * 64; }));
    std::vector<uint8_t> reference(65536);
    uint8_t* const rendered = target;
    for (const int16_t blend : {0, 1}) {
        for (const engine3d_test::TorusPlacement& c : engine3d_test::TorusPlacements) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << " at " << c.centreX << ", " << c.centreY);
            p.gouraudBlendMode = blend;
            p.gouraudTwoSided = 0;
            for (int i = 0; i < mesh.faceCount; ++i) depthSortEntries()[i] = DepthEntry{0, -1};
            std::fill(rendered, rendered + 64000, uint8_t(40));
            p.DrawTarget = rendered;
            placeGouraudMesh(mesh, c.centreX, c.centreY, c.angleA, c.angleB, c.distance);
            renderGouraudMesh(mesh);

            std::fill(reference.begin(), reference.begin() + 64000, uint8_t(40));
            p.DrawTarget = reference.data();
            int count = 0;
            for (; count < mesh.faceCount && depthSortEntries()[count].faceIndex >= 0; ++count) {
                const GouraudFace& face = mesh.faces[depthSortEntries()[count].faceIndex];
                const int16_t* idx = mesh.indexList + uint16_t(face.firstIndex);
                GouraudPoint points[4];
                bool offScreen = false;
                for (int k = 0; k < 3; ++k) {
                    const GouraudVertex& v = mesh.vertices[idx[k]];
                    points[k] = GouraudPoint{v.screenX, v.screenY, int16_t(face.baseColour + v.light)};
                    offScreen = offScreen || uint16_t(v.screenX) >= 320 || uint16_t(v.screenY) >= 200;
                }
                points[3] = points[0];
                if (mesh.needsClipping == 0 || !offScreen) {
                    drawGouraudTriangle(face.indexCount, points);
                } else {
                    drawGouraudPolygon(face.indexCount, points);
                }
            }
            p.DrawTarget = rendered;
            EXPECT_GT(count, 100);
            EXPECT_TRUE(std::equal(rendered, rendered + 64000, reference.begin()));
        }
    }
    EXPECT_EQ(mesh.needsClipping, 1);  // the last placement reaches over the edges
}

}  // namespace
