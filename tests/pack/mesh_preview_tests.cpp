// The mesh previews: meshes drawn by the show's engine from the packs the build wrote, where their
// scenes place them; the preview command's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/picture.h"
#include "platform/display_image.h"
#include "platform/png_writer.h"
#include "show/fatal.h"
#include "show/program.h"
#include "tests/pack/pack_test_support.h"
#include "tools/pack/mesh/preview.h"

namespace {

using namespace pack::mesh;
using pack::PackId;

struct Box {
    int minX = 320, minY = 200, maxX = -1, maxY = -1;  // inclusive; empty when maxX < minX
    bool empty() const { return maxX < minX; }
};

// The pixels where a frame differs from `reference` (64000 bytes).
Box changedPixels(const Frame& frame, const uint8_t* reference) {
    Box b;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (frame.pixels[size_t(y * 320 + x)] != reference[y * 320 + x]) {
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
            }
    return b;
}

TEST(MeshPreview, MeshesAtTheirFirstPlacementDrawWhereTheSceneShowsThem) {
    // At its first placement each mesh covers the part of the screen its scene puts it in, and
    // the engine writes nothing past the FrameBuffer's 64000 bytes.
    struct Case {
        PackId pack;
        int index;
        Box inside;      // every changed pixel lies in here
        int minWidth, minHeight;  // and they span at least this much
    };
    const Case cases[] = {
        // The man enters at the left edge (centre x about 1), his whole height on the screen.
        {PackId::PartOne, 13, {0, 0, 45, 170}, 25, 130},
        // The cube starts near the left edge, turned by a quarter (centre x about -54).
        {PackId::PartOne, 11, {0, 35, 40, 165}, 20, 90},
        // The helicopter rises from below the picture, in the lower middle of the screen.
        {PackId::PartOne, 27, {110, 120, 210, 190}, 60, 40},
        // The woman drops in from above the screen: only her feet show at the top.
        {PackId::PartTwo, 1, {145, 0, 175, 30}, 8, 15},
        // The skull rises from below, at the bottom of the screen.
        {PackId::PartTwo, 8, {75, 95, 250, 199}, 130, 75},
        // The large ring fills the middle of the screen, its whole round on it.
        {PackId::PartTwo, 5, {40, 5, 280, 195}, 210, 170},
    };
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        EngineSession session(packtest::buildDir(), pack);
        for (const Case& c : cases) {
            if (c.pack != pack) continue;
            const MeshShowing* s = findShowing(c.pack, c.index);
            ASSERT_NE(s, nullptr);
            SCOPED_TRACE(s->name);
            uint8_t* block = show::program().FrameBuffer.pixels;
            std::memset(block + 64000, 0xA5, 1536);
            const Frame frame = session.draw(*s, 0, s->placements.front());
            for (int i = 64000; i < 65536; ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << i << " past the screen";

            // The scene's picture without the mesh, or colour 0.
            std::vector<uint8_t> reference(64000, 0);
            if (s->art.background >= 0) {
                gfx::Picture picture;
                gfx::loadPicture(picture, "", int16_t(s->art.background));
                std::copy(picture.pixels, picture.pixels + 64000, reference.begin());
                gfx::freePicture(picture);
            }
            const Box b = changedPixels(frame, reference.data());
            ASSERT_FALSE(b.empty());
            EXPECT_GE(b.minX, c.inside.minX);
            EXPECT_GE(b.minY, c.inside.minY);
            EXPECT_LE(b.maxX, c.inside.maxX);
            EXPECT_LE(b.maxY, c.inside.maxY);
            EXPECT_GE(b.maxX - b.minX + 1, c.minWidth) << b.minX << ".." << b.maxX;
            EXPECT_GE(b.maxY - b.minY + 1, c.minHeight) << b.minY << ".." << b.maxY;
        }
    }
}

TEST(MeshPreview, ColoursAreThoseTheSceneLeavesOnTheDisplay) {
    // The man's scene keeps the last step of its fade from white (nine tenths of the title's
    // palette, one tenth white); the car's shows the road scene's picture palette as it is.
    struct Case {
        PackId pack;
        int index, paletteIndex;
        bool faded;
    };
    for (const Case& c : {Case{PackId::PartOne, 13, 12, true}, Case{PackId::PartTwo, 15, 16, false}}) {
        SCOPED_TRACE(c.index);
        EngineSession session(packtest::buildDir(), c.pack);
        const Frame frame = session.draw(*findShowing(c.pack, c.index), 0, findShowing(c.pack, c.index)->placements[0]);
        gfx::Picture picture;
        gfx::loadPicture(picture, "", int16_t(c.paletteIndex));
        for (size_t i = 0; i < 768; ++i) {
            const int v = picture.palette[i];
            const int shown = c.faded ? (v * 9 + 255) / 10 : v;
            ASSERT_EQ(frame.colours[i], platform::dacTo8Bit(uint8_t(shown >> 2))) << "component " << i;
        }
        gfx::freePicture(picture);
    }
}

TEST(MeshPreview, PartTwoFlightsShowTheirMeshLargeWithoutLeavingTheScreen) {
    // Over every entry of its scene's path: how many entries of a stretch make the renderer clip
    // (the mesh reaches an edge), and the median height and width of the mesh on the screen.
    struct Case {
        int index;
        int from, to;         // the stretch of the path that is checked
        int maxClipped;       // entries of it that may clip
        int minHeight, minWidth;  // medians over the stretch, pixels
    };
    const Case cases[] = {
        // The car enters and leaves across the left edge (entries 0..276, 754..799) and fills
        // the width at its nearest (299..302).
        {15, 0, 799, 330, 38, 120},
        // The woman, arms out, while she hangs in the middle: at her nearest her feet or head
        // reach an edge.
        {1, 100, 1199, 140, 90, 60},
        // The skull's flight leaves the screen at any size; large, it fills it the rest of the time.
        {8, 0, 1199, 640, 130, 140},
        // The large ring alone and with the small one, until it drops away: always whole.
        {5, 0, 999, 0, 170, 170},
    };
    EngineSession session(packtest::buildDir(), PackId::PartTwo);
    for (const Case& c : cases) {
        const MeshShowing* s = findShowing(PackId::PartTwo, c.index);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(s->name);
        ASSERT_GT(s->path.size(), size_t(c.to));
        const std::vector<Placement> stretch(s->path.begin() + c.from, s->path.begin() + c.to + 1);
        const std::vector<Projection> boxes = session.project(*s, stretch);
        std::vector<int> heights, widths;
        int clipped = 0;
        for (const Projection& b : boxes) {
            clipped += b.needsClipping;
            heights.push_back(b.maxY - b.minY);
            widths.push_back(b.maxX - b.minX);
        }
        std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() / 2), heights.end());
        std::nth_element(widths.begin(), widths.begin() + ptrdiff_t(widths.size() / 2), widths.end());
        const int height = heights[heights.size() / 2], width = widths[widths.size() / 2];
        EXPECT_LE(clipped, c.maxClipped);
        EXPECT_GE(height, c.minHeight);
        EXPECT_GE(width, c.minWidth);
    }
}

TEST(MeshPreview, EngineDrawsTheCubeWhereItProjectsIt) {
    // Face-on at angles 0 and distance 20480 the cube's near side spans columns 89..231 and rows
    // 43..157 (corner (40, -40, 40) loaded goes to screen (89, 43)); its two triangles are the only
    // faces turned towards the viewer, and nothing is drawn outside them.
    EngineSession session(packtest::buildDir(), PackId::PartOne);
    show::ProgramVars& p = show::program();
    std::memset(p.FrameBuffer.pixels, 0, 64000);
    engine3d::TexturedMesh cube;
    engine3d::loadTexturedMesh(cube, "cubo.gop", 11);
    gfx::Picture texture;
    ASSERT_TRUE(gfx::allocPicture(texture, 256, 256));
    std::memset(texture.pixels, 7, 65536);
    engine3d::mapTextureOntoCube(cube, &texture, 0, 0, 127, 127);
    engine3d::placeTexturedMesh(cube, 160, 100, 0, 0, 20480);
    engine3d::renderTexturedMesh(cube, engine3d::RenderDraw);
    EXPECT_EQ(p.visibleFaceCount, 2);
    EXPECT_EQ(cube.minX, 89);
    EXPECT_EQ(cube.minY, 43);
    Frame frame;
    std::copy(p.FrameBuffer.pixels, p.FrameBuffer.pixels + 64000, frame.pixels.begin());
    const std::vector<uint8_t> black(64000, 0);
    const Box b = changedPixels(frame, black.data());
    EXPECT_NEAR(b.minX, 89, 1);
    EXPECT_NEAR(b.maxX, 231, 1);
    EXPECT_NEAR(b.minY, 43, 1);
    EXPECT_NEAR(b.maxY, 157, 1);
    for (uint8_t c : frame.pixels) ASSERT_TRUE(c == 0 || c == 7);
    gfx::freePicture(texture);
    engine3d::freeTexturedMesh(cube);
}

TEST(MeshPreview, CommandWritesThePreviewAndReportsBadRequestsClearly) {
    packtest::TempDir dir("preview");
    const std::string one = (packtest::buildDir() / "kalmora.exe").string();
    const std::string two = (packtest::buildDir() / "kalmora.dat").string();
    // A pack under another name is told by its trailer and given to the program under its own.
    const std::filesystem::path renamed = dir.path / "part-two.bin";
    std::filesystem::copy_file(two, renamed);
    struct Case {
        std::string arguments;
        int exitCode;
        const char* output;  // part of what it prints ("" for success)
    };
    const Case cases[] = {
        {one + " 13 " + (dir.path / "man.png").string(), 0, ""},
        {renamed.string() + " 8 " + (dir.path / "skull.png").string() + " 4", 0, ""},
        {one + " 17 " + (dir.path / "dxs.png").string() + " 160,100,0,128,20480", 0, ""},
        {one + " 29 x.png", 1, "kalmora.exe has resources 1..28, not 29"},
        {one + " 0 x.png", 1, "kalmora.exe has resources 1..28, not 0"},
        {one + " 12 x.png", 1, "resource 12 (titulo3.fgd) of kalmora.exe is picture, not a mesh"},
        {two + " 30 x.png", 1, "(sincos.tbl) of kalmora.dat is sine table, not a mesh"},
        {one + " x x.png", 2, "index 'x' is not a number"},
        {one + " 13 x.png 9", 2, "man.gop has 5 key placements (0..4)"},
        {one + " 13 x.png 1,2", 2, "neither N nor CX,CY,A,B,DISTANCE"},
        {(dir.path / "missing.exe").string() + " 13 x.png", 1, "no pack file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = packtest::run("preview " + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb((dir.path / "skull.png").string(), width, height, rgb));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
}

TEST(MeshPreview, DamagedPackEndsThePreviewWithTheEnginesMessage) {
    // The engine's own checks end the preview with their message, never a crash: a face naming a
    // vertex the mesh does not have, counts beyond the record, a mesh cut short in its faces, a
    // picture too large to hold.
    packtest::TempDir dir("damaged");
    const pack::Bytes good = packtest::builtPack(PackId::PartTwo);
    const auto start = [](int index) { return size_t(pack::slot(PackId::PartTwo, index).offset); };
    struct Case {
        const char* what;
        int mesh;      // what is previewed
        int damaged;   // the resource damaged
        size_t offset; // from its start
        std::vector<uint8_t> bytes;
        bool cutHere;  // the file ends at the offset instead
        const char* message;
    };
    const Case cases[] = {
        {"face beyond the vertices", 15, 15, 4 + 12 * 1684 + 2, {0xFF, 0x7F}, false, "Internal error"},
        {"vertex count beyond the record", 1, 1, 0, {0xFF, 0x7F}, false, "Internal error"},
        // The file ends inside the mesh's faces, so the scene's texture behind it is missing as well;
        // it is loaded first and reads as a picture too large to hold.
        {"faces cut short", 1, 1, 10788 - 3, {}, true, "The files are corrupted"},
        {"texture too large", 1, 2, 768, {0xFF, 0xFF, 0xFF, 0xFF}, false, "The files are corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack::Bytes file = good;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + long(start(c.damaged) + c.offset));
        if (c.cutHere) file.resize(start(c.damaged) + c.offset);
        const std::filesystem::path path = dir.path / "kalmora.dat";
        pack::writeFileAtomically(path, file);
        const auto r = packtest::run("preview " + path.string() + " " + std::to_string(c.mesh) + " " +
                                     (dir.path / "out.png").string());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "out.png"));
    }
}

}  // namespace
