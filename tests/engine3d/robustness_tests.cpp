// Whatever the coordinates, the clipped fillers and the mesh renderers write only the 64000 bytes
// of the screen rows (the sanitizer build checks every other access).
#include <random>

#include "engine3d/depth_sort.h"
#include "engine3d/gouraud_fill.h"
#include "engine3d/mesh_render.h"
#include "engine3d/shaded_texture_fill.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::MeshFileBuilder;

// Differs from the 3 that fills the shade table and the 9 of the test texture, so a stray pixel of
// either value changes a guard byte.
constexpr uint8_t Guard = 0x5A;

class Robustness : public EngineTest {
protected:
    // The guard value covers all 65536 bytes, but only those past the 64000 screen bytes are
    // checked later. Every shade table entry is 3, whatever shade and texel select it. The edge
    // table and depth sort buffer are set up here because the tests call the fillers and renderers
    // directly.
    Robustness() {
        std::fill(target, target + 65536, Guard);
        uint8_t* shade = show::allocBlock(65535);
        std::fill(shade, shade + 65535, uint8_t(3));
        show::program().ShadeTable = shade;
        initTextureEdgeTable();
        allocDepthSortBuffer(3000);
    }
    bool guardIntact() const { return std::all_of(target + 64000, target + 65536, [](uint8_t v) { return v == Guard; }); }
    // The fixed seed restarts for each test, so the polygon or placement number in a failure
    // message can be reached again by rerunning.
    std::mt19937 random{12345};
    // Three calls in four give -300..599, so many polygons straddle a screen edge; the rest span
    // the whole int16 range to strain the clipping arithmetic.
    int16_t coordinate() {
        // Mostly near the screen, sometimes anywhere in 16 bits.
        return random() % 4 == 0 ? int16_t(random()) : int16_t(int(random() % 900) - 300);
    }
};

TEST_F(Robustness, ClippedFillersStayOnTheScreen) {
    gfx::Picture texture = uniformTexture(9);
    for (int n = 0; n < 3000; ++n) {
        // Between 2 and 7 points including the closing one, so the smallest polygon is a single
        // corner joined to itself.
        const int count = 2 + int(random() % 6);
        std::vector<ScreenPoint> points(static_cast<size_t>(count));
        std::vector<TexCoord> coords(static_cast<size_t>(count));
        std::vector<GouraudPoint> gouraud(static_cast<size_t>(count));
        std::vector<ShadedTexPoint> shaded(static_cast<size_t>(count));
        for (int k = 0; k < count - 1; ++k) {
            const int16_t x = coordinate(), y = coordinate();
            // ScreenPoint takes y first, while the Gouraud and shaded points take x first; all
            // three describe the same corner.
            points[size_t(k)] = ScreenPoint{y, x};
            coords[size_t(k)] = TexCoord{int16_t(random()), int16_t(random())};
            gouraud[size_t(k)] = GouraudPoint{x, y, int16_t(random())};
            shaded[size_t(k)] = ShadedTexPoint{x, y, int16_t(random()), int16_t(random()), int16_t(random())};
        }
        // The fillers expect a closed outline whose last point repeats the first, attributes
        // included.
        points.back() = points.front();
        coords.back() = coords.front();
        gouraud.back() = gouraud.front();
        shaded.back() = shaded.front();
        show::program().currentColour = uint16_t(random() % 2 ? 0 : random() % 128);
        show::program().pitch256Mode = int16_t(random() % 2);
        drawTexturedPolygon(int16_t(count), points.data(), coords.data(), &texture);
        show::program().gouraudBlendMode = int16_t(random() % 2);
        drawGouraudPolygon(int16_t(count), gouraud.data());
        drawShadedTexturedPolygon(int16_t(count), shaded.data(), &texture);
        // The guard is not refilled between polygons, so the test must stop at the first damage
        // for the number to name the culprit.
        ASSERT_TRUE(guardIntact()) << "polygon " << n;
    }
}

TEST_F(Robustness, MeshesAtAnyPlacement) {
    buildEnvMapTables();
    gfx::Picture texture = uniformTexture(9);
    MeshFileBuilder m;
    // The subtraction wraps in unsigned arithmetic and the narrowing restores the sign: a
    // remainder of 0 ends as -1000.
    for (int i = 0; i < 60; ++i) m.add(int16_t(random() % 2000 - 1000), int16_t(random() % 2000 - 1000), int16_t(random() % 2000 - 1000),
                                       int16_t(random()), int16_t(random()), int16_t(random()));
    // Indices run 1..60, skipping the builder's placeholder vertex 0. Corners may coincide, which
    // gives degenerate faces too.
    for (int f = 0; f < 80; ++f) m.face(int16_t(random()), int16_t(1 + random() % 60), int16_t(1 + random() % 60), int16_t(1 + random() % 60));
    TexturedMesh textured = loadTextured(m);
    GouraudMesh gouraud = loadGouraud(m);
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    for (int n = 0; n < 400; ++n) {
        // The cast comes before the subtraction to keep it signed; distances run from -20000 to
        // 179999, so zero and negative ones occur.
        const int32_t distance = int32_t(random() % 200000) - 20000;
        const int32_t angleA = int32_t(random()), angleB = int32_t(random());
        const int32_t cx = int32_t(random() % 1000) - 340, cy = int32_t(random() % 800) - 300;
        applyEnvMap(textured, &texture);
        for (int f = 0; f < textured.faceCount; ++f) textured.faces[f].shadeLevel = int16_t(random() % 3);
        placeTexturedMesh(textured, cx, cy, angleA, angleB, distance);
        renderTexturedMesh(textured, RenderDraw);
        p.gouraudLightScale = int16_t(random() % 2 ? 128 : random() % 200);
        p.gouraudBlendMode = int16_t(random() % 3 == 0 ? 1 : 0);
        p.gouraudTwoSided = int16_t(random() % 2);
        placeGouraudMesh(gouraud, cx, cy, angleA, angleB, distance);
        renderGouraudMesh(gouraud);
        ASSERT_TRUE(guardIntact()) << "placement " << n;
    }
}

}  // namespace
