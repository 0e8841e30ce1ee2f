// The woman: her recorded path, the two playbacks without and with the music, the path's
// out-of-memory end, and frames of the scene run alone.
#include <algorithm>
#include <map>
#include <vector>

#include "engine3d/mesh.h"
#include "gfx/picture.h"
#include "scenes2/woman.h"
#include "scenes2/woman_path.h"
#include "show/fatal.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::levelColours;

// A part-two program as the main routine leaves it for the woman.
class Woman : public testing_support::SceneTest {
protected:
    Woman() : SceneTest({.program = resources::ProgramId::PartTwo, .depthSortEntries = 2600, .textureEdgeTable = true}) {}
    const std::vector<uint8_t>& screenAt(uint32_t tick) { return display().atTick(tick).pixels; }

    // The figure's pixels in a frame: those that differ from the dotted background.
    std::vector<uint8_t> figurePixels(const std::vector<uint8_t>& frame) {
        gfx::Picture dots;
        gfx::loadPicture(dots, "puntos.fgd", 4);
        std::vector<uint8_t> figure;
        for (size_t i = 0; i < 64000; ++i) {
            if (frame[i] != dots.pixels[i]) figure.push_back(frame[i]);
        }
        gfx::freePicture(dots);
        return figure;
    }
    static bool onlyBlackAndWhite(const std::vector<uint8_t>& pixels) {
        return std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0 || v == 255; });
    }
};

TEST_F(Woman, RecordedPath) {
    engine3d::TexturedMesh mesh;
    scenes2::placeWomanAtStart(mesh);
    std::vector<engine3d::Placement> path(scenes2::WomanPathFrames);
    scenes2::recordWomanPath(path.data(), mesh, show::program().sineTable);

    // The drop: -160 + c * 260 / 100; entry 99 reaches 97, where the holds stay.
    EXPECT_EQ(path[0].centreY, -160);
    EXPECT_EQ(path[50].centreY, -30);
    EXPECT_EQ(path[99].centreY, 97);
    for (int i = 100; i < 1200; ++i) ASSERT_EQ(path[size_t(i)].centreY, 97) << "entry " << i;
    // The spin away: 97 + c * 160 / 50.
    EXPECT_EQ(path[1249].centreY, 97 + 49 * 160 / 50);
    for (const engine3d::Placement& p : path) ASSERT_EQ(p.centreX, 160);

    // The wobble, worked out: entry 0 has sines 0 and cosines 256; entry 128 has sine[128] = 256,
    // sine[384] = -256, sine[42] = 126, cosine[384] = 0 and cosine[25] = 244.
    EXPECT_EQ(path[0].distance, 30720);
    EXPECT_EQ(path[0].angleA, -128);
    EXPECT_EQ(path[0].angleB, 128 + 64 - 32);
    EXPECT_EQ(path[128].distance, 30720);
    EXPECT_EQ(path[128].angleA, -128 + 64 + 15);
    EXPECT_EQ(path[128].angleB, 128 + 0 - 30);
    // The distance stays within 15000 .. 46440; the spin-away's change of distance is overwritten.
    const auto [low, high] = std::minmax_element(path.begin(), path.end(), [](const auto& a, const auto& b) {
        return a.distance < b.distance;
    });
    EXPECT_GE(low->distance, 15000);
    EXPECT_LE(high->distance, 46440);
    // The mesh is left where the recording ended (the last entry before the wobble).
    EXPECT_EQ(mesh.centreY, 253);
    EXPECT_EQ(mesh.angleB, 128 + 49 * 100 / 50);
    EXPECT_EQ(mesh.distance, 35840 + 49 * 30000 / 50);
}

TEST_F(Woman, SilentRunPlaysThePathWithTheSpotThenTheHighlight) {
    const uint32_t before = ticks();
    const size_t blocks = machine().memory().liveBlocks();
    display().snapshotAtTicks({before + 400, before + 640, before + 660, before + 900});
    EXPECT_EQ(scenes2::womanScene(), 0);
    // Entries 0 .. 649 with the spot, then 649 .. 1249 with the highlight: 1249 ticks in all.
    const uint32_t elapsed = ticks() - before;
    EXPECT_GE(elapsed, 1249u);
    EXPECT_LE(elapsed, 1250u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);

    gfx::Picture spot;
    gfx::loadPicture(spot, "oobw.fgd", 2);
    EXPECT_EQ(machine().video().colours(), levelColours(spot.palette, 1, 1));
    const std::vector<uint8_t> spotFigure = figurePixels(screenAt(before + 400));
    const std::vector<uint8_t> highlightFigure = figurePixels(screenAt(before + 900));
    EXPECT_GT(spotFigure.size(), 1000u);
    EXPECT_TRUE(onlyBlackAndWhite(spotFigure));
    EXPECT_GT(highlightFigure.size(), 1000u);
    EXPECT_FALSE(onlyBlackAndWhite(highlightFigure));
    // The switch comes after the spot's 650 frames: just before it and just after it.
    EXPECT_TRUE(onlyBlackAndWhite(figurePixels(screenAt(before + 640))));
    EXPECT_FALSE(onlyBlackAndWhite(figurePixels(screenAt(before + 660))));
}

TEST_F(Woman, MusicAtOrderSixteenGivesTheHighlightFromTheStart) {
    const uint32_t before = ticks();
    playMusic().setOrder(16);
    display().snapshotAtTicks({before + 400});
    scenes2::womanScene();
    // The whole path, from entry 0, with the smooth highlight.
    EXPECT_GE(ticks() - before, 1249u);
    EXPECT_LE(ticks() - before, 1250u);
    EXPECT_FALSE(onlyBlackAndWhite(figurePixels(screenAt(before + 400))));
}

TEST_F(Woman, MusicSwitchesTheTextureAndEndsTheScene) {
    const uint32_t before = ticks();
    playMusic().scheduleByTick({{0, 15}, {before + 200, 16}, {before + 500, 18}});
    display().snapshotAtTicks({before + 150, before + 400});
    scenes2::womanScene();
    EXPECT_GE(ticks() - before, 500u);
    EXPECT_LE(ticks() - before, 501u);
    EXPECT_TRUE(onlyBlackAndWhite(figurePixels(screenAt(before + 150))));
    EXPECT_FALSE(onlyBlackAndWhite(figurePixels(screenAt(before + 400))));
}

TEST_F(Woman, NoMemoryForThePath) {
    // Room for the mesh and the three pictures, then for the path's 938 paragraphs or one fewer.
    platform::Memory& memory = machine().memory();
    const uint64_t base = memory.paragraphsInUse();
    engine3d::TexturedMesh mesh;
    gfx::Picture pictures[3];
    engine3d::loadTexturedMesh(mesh, "woman1.gop", 1);
    for (int16_t i = 0; i < 3; ++i) gfx::loadPicture(pictures[i], "picture", int16_t(i + 2));
    const uint64_t needed = memory.paragraphsInUse() - base;
    engine3d::freeTexturedMesh(mesh);
    for (gfx::Picture& p : pictures) gfx::freePicture(p);
    // With exactly the path's room the scene runs; one paragraph less and it ends at the path.
    memory.setCapParagraphs(base + needed + 938);
    EXPECT_EQ(scenes2::womanScene(), 0);
    memory.setCapParagraphs(base + needed + 937);
    EXPECT_EQ(testing_support::fatalMessageOf(scenes2::womanScene), show::MsgCantAllocMemory);
}

TEST_F(Woman, FramesOfTheSceneRunAlone) {
    // Dropping in, hanging with the spot, hanging with the highlight, spinning away.
    display().snapshotAtTicks({80, 400, 900, 1230});
    scenes2::womanScene();
    const std::map<uint32_t, uint64_t> expected = {{80, 0x2376552430c63062ull},
                                                   {400, 0x038881b596660872ull},
                                                   {900, 0x7f8573aca1c1c30full},
                                                   {1230, 0xbfabe6b1af0799b6ull}};
    EXPECT_EQ(display().tickHashes(), expected);
}

}  // namespace
