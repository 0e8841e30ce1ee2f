// Whole meshes rendered on the headless machine in virtual time and written as PNG frames of the
// display (build/engine3d_frames/*.png) for looking at: a textured cube, a Gouraud torus (opaque
// and translucent) and an environment-mapped torus played along a path.
#include <filesystem>
#include <set>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "engine3d_fixture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "platform/display_image.h"
#include "platform/png_writer.h"
#include "show/timer.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;

// Index 0 dark blue; ramps of 64 from dark to bright at 64 (copper), 128 (teal), 192 (gold);
// 1..63 a grey ramp.
std::array<uint8_t, 768> rampPalette() {
    std::array<uint8_t, 768> p{};
    const int base[4][3] = {{200, 200, 210}, {230, 120, 60}, {60, 200, 190}, {250, 210, 90}};
    for (int i = 0; i < 256; ++i) {
        const int ramp = i / 64, level = i % 64;
        for (int k = 0; k < 3; ++k) {
            // Dark to full colour, then towards white at the top of the ramp.
            int v = base[ramp][k] * (12 + level) / 75;
            if (level > 52) v += (255 - v) * (level - 52) / 14;
            p[size_t(3 * i + k)] = uint8_t(std::min(v, 255));
        }
    }
    p[0] = 16, p[1] = 18, p[2] = 40;
    return p;
}

class RenderFrames : public EngineTest {
protected:
    RenderFrames() {
        gfx::setGraphicsMode();
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        allocDepthSortBuffer(3000);
        initTextureEdgeTable();
        show::startTimer(60);
        const auto palette = rampPalette();
        gfx::setPalette(palette.data());
        std::filesystem::create_directories(frameDir());
    }
    static std::string frameDir() { return std::string(KALMORA_BINARY_DIR) + "/engine3d_frames"; }

    // Writes the display as it shows now; returns how many pixels differ from the background.
    int writeFrame(const std::string& name) {
        const std::vector<uint8_t> rgb = platform::displayImage(machine_.video());
        std::string error;
        EXPECT_TRUE(platform::writePng(frameDir() + "/" + name + ".png", 320, 200, 3, rgb.data(), &error)) << error;
        const uint8_t* screen = machine_.video().memory();
        return int(std::count_if(screen, screen + 64000, [](uint8_t v) { return v != 0; }));
    }
    void present() {
        gfx::presentFrame(show::program().FrameBuffer.pixels);
        gfx::waitRetrace();
    }
};

TEST_F(RenderFrames, TexturedCube) {
    // Tiles of the copper and teal ramps with dark borders and a bright diamond: 128 x 128 texels.
    gfx::Picture texture = makeTexture([](int r, int c) {
        if (r % 64 < 3 || c % 64 < 3) return 70;
        const int dr = std::abs(r % 64 - 32), dc = std::abs(c % 64 - 32);
        const int ramp = ((r / 64 + c / 64) % 2) ? 128 : 64;
        if (dr + dc < 14) return ramp + 63 - (dr + dc);
        return ramp + 20 + (r % 64) / 3;
    });
    TexturedMesh cube = loadTextured(engine3d_test::cubeMesh());
    mapTextureOntoCube(cube, &texture, 0, 0, 127, 127);
    struct Shot {
        const char* name;
        int32_t angleA, angleB;
    };
    for (const Shot& s : {Shot{"cube_front", 0, 0}, Shot{"cube_turned", 40, 60}, Shot{"cube_corner", 64, 100}}) {
        SCOPED_TRACE(s.name);
        gfx::clearTarget(0);
        placeTexturedMesh(cube, 160, 100, s.angleA, s.angleB, 20480);
        renderTexturedMesh(cube, RenderDraw);
        present();
        const int covered = writeFrame(s.name);
        // The front face alone is the square (89, 43) .. (231, 157).
        EXPECT_GT(covered, 12000);
        EXPECT_LT(covered, 40000);
    }
    const uint8_t* screen = machine_.video().memory();
    std::set<uint8_t> colours(screen, screen + 64000);
    EXPECT_GT(colours.size(), 40u);
}

TEST_F(RenderFrames, GouraudTorus) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudLightScale = 63;
    GouraudMesh torus = loadGouraud(engine3d_test::torusMesh(40, 20, 70, 28, [](int i) { return (i / 5) % 2 ? 192 : 128; }));
    for (int16_t blend : {0, 1}) {
        p.gouraudBlendMode = blend;
        p.gouraudTwoSided = 0;
        gfx::clearTarget(blend ? 40 : 0);
        placeGouraudMesh(torus, 160, 100, 30, 70, 28000);
        renderGouraudMesh(torus);
        present();
        const int covered = writeFrame(blend ? "torus_translucent" : "torus_opaque");
        if (!blend) {
            EXPECT_GT(covered, 10000);
        }
    }

    // Played along a path from the front to a turn; the frame left on the screen is the last.
    p.gouraudBlendMode = 0;
    p.gouraudTwoSided = 0;
    placeGouraudMesh(torus, 160, 100, 0, 0, 30000);
    PlacementPath path = reinterpret_cast<PlacementPath>(show::allocBlock(60 * 12));
    recordGouraudMeshPath(60, 0, path, torus, 100, 160, 0, 0, -6000);
    EXPECT_EQ(playGouraudPath(60, 10, torus, path, nullptr), 59);
    writeFrame("torus_path_end");
    freePath(path);
}

TEST_F(RenderFrames, EnvMappedTorus) {
    buildEnvMapTables();
    // A soft gold spot on the teal ramp: the reflection.
    gfx::Picture spot = makeTexture([](int r, int c) {
        const int dr = r - 128, dc = c - 128;
        const int d = int(std::sqrt(double(dr * dr + dc * dc)));
        return d < 90 ? 192 + 63 - d * 63 / 90 : 128 + 10 + (r / 16) % 8;
    });
    TexturedMesh torus = loadTextured(engine3d_test::torusMesh(45, 20, 80, 30, [](int) { return 0; }));
    placeTexturedMesh(torus, 160, 100, 20, 0, 30000);
    PlacementPath path = reinterpret_cast<PlacementPath>(show::allocBlock(90 * 12));
    recordTexturedMeshPath(90, 0, path, torus, 60, 90, 0, 0, 0);
    EXPECT_EQ(playEnvMappedPath(90, 10, torus, &spot, path, nullptr), 89);
    const int covered = writeFrame("envmap_torus");
    EXPECT_GT(covered, 8000);
    freePath(path);
}

}  // namespace
