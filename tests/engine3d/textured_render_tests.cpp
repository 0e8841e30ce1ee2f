#include <algorithm>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FlatDistance;
using engine3d_test::MeshFileBuilder;

class TexturedRender : public EngineTest {
protected:
    TexturedRender() {
        allocDepthSortBuffer(3000);
        initTextureEdgeTable();
    }
};

// An environment-mapped torus at placements wholly on the screen and over its edges, against a
// plain loop that hands the sorted entries to the fillers one by one into a second picture.
TEST_F(TexturedRender, DrawsTheSortedFacesAsAPlainLoopDoes) {
    show::ProgramVars& p = show::program();
    buildEnvMapTables();
    gfx::Picture texture = makeTexture([](int r, int c) { return 1 + (r * 7 + c * 3 + (r ^ c)) % 250; });
    TexturedMesh mesh = loadTextured(engine3d_test::torusMesh(30, 12, 70, 28, [](int) { return 0; }));
    std::vector<uint8_t> reference(65536);
    uint8_t* const rendered = target;
    for (const engine3d_test::TorusPlacement& c : engine3d_test::TorusPlacements) {
        SCOPED_TRACE(testing::Message() << c.centreX << ", " << c.centreY);
        std::fill(rendered, rendered + 64000, uint8_t(0));
        placeTexturedMesh(mesh, c.centreX, c.centreY, c.angleA, c.angleB, c.distance);
        applyEnvMap(mesh, &texture);
        renderTexturedMesh(mesh, RenderDraw);

        std::fill(reference.begin(), reference.begin() + 64000, uint8_t(0));
        p.DrawTarget = reference.data();
        for (int n = 0; n < p.visibleFaceCount; ++n) {
            const TexturedFace& face = mesh.faces[depthSortEntries()[n].faceIndex];
            const int16_t* idx = mesh.indexList + uint16_t(face.firstIndex);
            ScreenPoint points[4];
            bool offScreen = false;
            for (int k = 0; k < 3; ++k) {
                const TexturedVertex& v = mesh.vertices[idx[k]];
                points[k] = ScreenPoint{v.screenY, v.screenX};
                offScreen = offScreen || uint16_t(v.screenX) >= 320 || uint16_t(v.screenY) >= 200;
            }
            points[3] = points[0];
            if (mesh.needsClipping != 0 && offScreen) {
                drawTexturedPolygon(face.indexCount, points, face.texCoords.data(), face.texture);
            } else {
                drawTexturedTriangle(face.indexCount, points, face.texCoords.data(), face.texture);
            }
        }
        p.DrawTarget = rendered;
        EXPECT_GT(p.visibleFaceCount, 100);
        EXPECT_TRUE(std::equal(rendered, rendered + 64000, reference.begin()));
    }
    EXPECT_EQ(mesh.needsClipping, 1);  // the last placement reaches over the edges
}

// A redraw that meets an entry naming no face of the mesh draws every entry before it, then ends
// the program; the last face drawn before it is the one left on top.
TEST_F(TexturedRender, ABadEntryEndsTheDrawingAfterTheEntriesBeforeIt) {
    gfx::Picture under = uniformTexture(9), top = uniformTexture(5);
    MeshFileBuilder m;
    for (int f = 0; f < 2; ++f) {
        const int16_t a = engine3d_test::addScreenVertex(m, 100, 100);
        const int16_t b = engine3d_test::addScreenVertex(m, 100, 200);
        const int16_t c = engine3d_test::addScreenVertex(m, 200, 100);
        m.face(0, a, b, c);
    }
    TexturedMesh mesh = loadTextured(m);
    mesh.faces[0].texture = &under;
    mesh.faces[1].texture = &top;
    placeTexturedMesh(mesh, 160, 100, 0, 0, FlatDistance);
    renderTexturedMesh(mesh, RenderTransformOnly);
    struct Case {
        int bad;             // position of the bad entry
        int16_t faceIndex;   // what it names
        uint8_t left;        // the pixel inside the faces afterwards
    };
    const Case cases[] = {{0, 2, 0}, {1, -1, 5}, {40, 2, 5}, {70, -1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        std::fill(target, target + 64000, uint8_t(0));
        // Face 0 everywhere before the bad entry but just before it, where face 1 comes.
        for (int n = 0; n < c.bad; ++n) depthSortEntries()[n] = DepthEntry{0, int16_t(n == c.bad - 1 ? 1 : 0)};
        depthSortEntries()[c.bad] = DepthEntry{0, c.faceIndex};
        depthSortEntries()[c.bad + 1] = DepthEntry{0, 0};
        show::program().visibleFaceCount = int16_t(c.bad + 2);
        EXPECT_EQ(fatalMessageOf([&] { redrawTexturedMesh(mesh); }), show::MsgInternalError);
        EXPECT_EQ(pixel(130, 120), c.left);
    }
}

}  // namespace
