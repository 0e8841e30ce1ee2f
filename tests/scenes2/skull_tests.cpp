// The skull scene: its recorded flight, the corner pastes, the playbacks' targets and cues, the
// white flash's redraw, and a frame of the scene run alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "scenes2/skull.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine3d::Placement;

// A part-two program as the main routine leaves it for the skull.
class SkullTest : public testing_support::SceneTest {
protected:
    SkullTest()
        : SceneTest({.program = resources::ProgramId::PartTwo, .depthSortEntries = 2600, .textureEdgeTable = true}) {}
};

bool samePlacement(const Placement& a, const Placement& b) {
    return a.centreY == b.centreY && a.centreX == b.centreX && a.distance == b.distance && a.angleA == b.angleA &&
           a.angleB == b.angleB;
}

using SkullPath = SkullTest;

TEST_F(SkullPath, SegmentsJoinAndEndWhereTheTableLeadsThem) {
    engine3d::TexturedMesh skull;
    engine3d::loadTexturedMesh(skull, "skull01.gop", 8);
    std::vector<Placement> path(scenes2::SkullPathCapacity);
    scenes2::recordSkullPath(skull, path.data());
    struct Case { int entry; Placement expected; };
    const Case cases[] = {
        {0, {350, 160, 30720, 160, 128}},    {199, {112, 160, 30720, -43, 85}},
        {249, {52, 160, 30720, -94, 74}},    {250, {52, 160, 30720, -94, 74}},  // each seam repeats a placement
        {299, {65, 160, 30720, 6, 84}},      {499, {121, 160, 30720, 415, 128}},
        {599, {72, 176, 30720, 631, 95}},    {799, {33, 112, 30720, 923, 128}},
        {899, {33, 141, 37105, 1049, 177}},  {1199, {300, 328, 28089, 1805, 167}},
    };
    for (const Case& c : cases) EXPECT_TRUE(samePlacement(path[size_t(c.entry)], c.expected)) << "entry " << c.entry;
    EXPECT_EQ(skull.centreX, 328);
    EXPECT_EQ(skull.distance, 28089);
    engine3d::freeTexturedMesh(skull);
}

using SkullPaste = SkullTest;

TEST_F(SkullPaste, CornersLandInTheTextureAndStopAtRow200) {
    struct Case { const char* name; int16_t index; bool right, bottom; int rowsCopied; };
    const Case cases[] = {
        {"2.fgd", 11, true, false, 117}, {"3.fgd", 12, true, true, 60},
        {"4.fgd", 13, false, true, 69},  {"5.fgd", 9, false, false, 110},
    };
    for (const Case& c : cases) {
        gfx::Picture texture, corner;
        gfx::allocPicture(texture, 256, 256);
        std::fill(texture.pixels, texture.pixels + 65536, uint8_t(0xEE));
        gfx::loadPicture(corner, c.name, c.index);
        const int x = c.right ? 256 - corner.width : 0, y = c.bottom ? 256 - corner.height : 0;
        scenes2::pasteCorner(texture, corner, int16_t(x), int16_t(y));
        EXPECT_EQ(show::program().DrawTarget, show::program().FrameBuffer.pixels) << c.name;
        int copied = 0, untouched = 0;
        for (int r = 0; r < 256; ++r) {
            for (int col = 0; col < 256; ++col) {
                const int pr = r - y, pc = col - x;
                const bool inside = pr >= 0 && pr < corner.height && pc >= 0 && pc < corner.width && r < 200;
                const uint8_t got = texture.pixels[r * 256 + col];
                if (inside) {
                    copied += got == corner.pixels[pr * corner.width + pc];
                } else {
                    untouched += got == 0xEE;
                }
            }
        }
        EXPECT_EQ(copied, c.rowsCopied * corner.width) << c.name;
        EXPECT_EQ(untouched, 65536 - c.rowsCopied * corner.width) << c.name;
        gfx::freePicture(corner);
        gfx::freePicture(texture);
    }
}

// A stand-in for the path player: it records what each playback was given and returns what the
// test scripts (a negative script entry: the last frame, as a silent run's player does).
struct PlayerScript {
    std::vector<int16_t> results;
    bool renderFirstFrame = false;     // draw the playback's first frame with the real renderer
    bool placeWithoutRendering = false;  // first call: transform the skull on screen, record no entries

    struct Call {
        int16_t frames, limit;
        Placement first;
        std::array<bool, 4> cornersPasted;  // 2, 3, 4, 5.fgd found in the texture
        bool white2;
        bool screenBlack;
        uint32_t atMs;  // show time of the call
    };
    std::vector<Call> calls;
    std::array<gfx::Picture, 4> corners;  // as loaded from the pack
    gfx::Picture white2;
    std::array<uint8_t, 768> white2Palette{};
};
PlayerScript* script = nullptr;

bool cornerIn(const gfx::Picture& texture, const gfx::Picture& corner, int x, int y) {
    for (int r = 0; r < corner.height && y + r < 200; ++r) {
        if (!std::equal(corner.pixels + r * corner.width, corner.pixels + (r + 1) * corner.width,
                        texture.pixels + (y + r) * 256 + x)) {
            return false;
        }
    }
    return true;
}

int16_t scriptedPlayer(int16_t frames, int16_t limit, engine3d::TexturedMesh& mesh, const gfx::Picture* texture,
                       engine3d::PlacementPath path, const uint8_t* background) {
    PlayerScript& s = *script;
    const auto& k = s.corners;
    PlayerScript::Call call{frames, limit, path[0], {}, false, false, show::machine().showTimeMs()};
    call.white2 = std::equal(s.white2.pixels, s.white2.pixels + 65536, texture->pixels);
    if (!call.white2) {
        call.cornersPasted = {cornerIn(*texture, k[0], 256 - k[0].width, 0),
                              cornerIn(*texture, k[1], 256 - k[1].width, 256 - k[1].height),
                              cornerIn(*texture, k[2], 0, 256 - k[2].height), cornerIn(*texture, k[3], 0, 0)};
    }
    const uint8_t* screen = show::machine().video().memory();
    call.screenBlack = std::all_of(screen, screen + gfx::ScreenBytes, [](uint8_t b) { return b == 0; });
    if (s.placeWithoutRendering && s.calls.empty()) {
        engine3d::placeTexturedMesh(mesh, 160, 100, 160, 128, 30720);
        engine3d::applyEnvMap(mesh, texture);
        engine3d::transformTexturedMesh(mesh);
    }
    if (s.renderFirstFrame) engine3d::playEnvMappedPath(1, limit, mesh, texture, path, background);
    const size_t n = s.calls.size();
    s.calls.push_back(call);
    const int16_t scripted = n < s.results.size() ? s.results[n] : int16_t(-1);
    return scripted < 0 ? int16_t(frames - 1) : scripted;
}

class SkullScene : public SkullTest {
protected:
    void runWith(PlayerScript& s) {
        const char* names[] = {"2.fgd", "3.fgd", "4.fgd", "5.fgd"};
        const int16_t indices[] = {11, 12, 13, 9};
        for (size_t i = 0; i < 4; ++i) gfx::loadPicture(s.corners[i], names[i], indices[i]);
        gfx::loadPicture(s.white2, "white2.fgd", 14);
        script = &s;
        EXPECT_EQ(scenes2::skullScene(scriptedPlayer), 0);
        script = nullptr;
        std::copy(s.white2.palette, s.white2.palette + 768, s.white2Palette.begin());
        for (gfx::Picture& p : s.corners) gfx::freePicture(p);
        gfx::freePicture(s.white2);
    }
};

TEST_F(SkullScene, SilentPlaybacksEndOnTheFrameTargets) {
    PlayerScript s;
    runWith(s);
    ASSERT_EQ(s.calls.size(), 6u);
    struct Expected { int16_t frames, limit; Placement first; std::array<bool, 4> corners; bool white2; };
    const Expected expected[] = {
        {200, 22, {350, 160, 30720, 160, 128}, {false, false, false, false}, false},
        {101, 23, {112, 160, 30720, -43, 85}, {true, false, false, false}, false},
        {201, 24, {65, 160, 30720, 6, 84}, {true, true, false, false}, false},
        {101, 24, {121, 160, 30720, 415, 128}, {true, true, true, false}, false},
        {201, 25, {72, 176, 30720, 631, 95}, {true, true, true, true}, false},
        {401, 26, {33, 112, 30720, 923, 128}, {false, false, false, false}, true},
    };
    for (size_t i = 0; i < 6; ++i) {
        const PlayerScript::Call& c = s.calls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.frames, e.frames) << "playback " << i + 1;
        EXPECT_EQ(c.limit, e.limit) << "playback " << i + 1;
        EXPECT_TRUE(samePlacement(c.first, e.first)) << "playback " << i + 1;
        EXPECT_EQ(c.cornersPasted, e.corners) << "playback " << i + 1;
        EXPECT_EQ(c.white2, e.white2) << "playback " << i + 1;
    }
    // The flash ends on the exact "white2.fgd" palette.
    const platform::ColourTable& dac = machine().video().colours();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(dac[size_t(i)].g, s.white2Palette[size_t(i) * 3 + 1] >> 2) << i;
}

TEST_F(SkullScene, EarlyCuesLeaveTheRestToTheNextPlayback) {
    // The music cuts playbacks 1..3 short, and order 24 is already there when playback 4 starts.
    PlayerScript s;
    s.results = {150, 100, 180, 0, 300};
    runWith(s);
    ASSERT_EQ(s.calls.size(), 6u);
    const int16_t frames[] = {200, 150, 250, 170, 370, 470};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.calls[i].frames, frames[i]) << "playback " << i + 1;
    // Playback 5 starts on entry 430 with the fourth picture pasted right after the third.
    EXPECT_EQ(s.calls[4].cornersPasted, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(s.calls[3].first.centreY, s.calls[4].first.centreY);
}

TEST_F(SkullScene, WaitsForOrder18FirstAndOrder26Last) {
    // The playbacks take no time here: the scene's length is its two music waits (and the flash).
    const uint32_t start = showTimeMs();
    playMusic().scheduleByShowTime({{start + 1000, 18}, {start + 3000, 25}, {start + 5000, 26}});
    PlayerScript s;
    runWith(s);
    ASSERT_EQ(s.calls.size(), 6u);
    EXPECT_NEAR(double(s.calls[0].atMs - start), 1000, 20);  // then the palette's retrace
    EXPECT_NEAR(double(showTimeMs() - start), 5000, 1);
}

TEST_F(SkullScene, FlashRedrawsOnlyASkullFrameThatWasRendered) {
    // The woman's scene left sort entries behind; no playback rendered a frame.
    show::ProgramVars& p = show::program();
    for (int16_t i = 0; i < 1000; ++i) p.DepthSortBuffer[size_t(i)] = engine3d::DepthEntry{int16_t(1000 - i), i};
    p.visibleFaceCount = 1000;
    PlayerScript leftovers;
    leftovers.results = {0, 0, 0, 0, 0, 0};
    leftovers.placeWithoutRendering = true;  // the skull's faces are on screen, textured, but not sorted
    runWith(leftovers);
    ASSERT_EQ(leftovers.calls.size(), 6u);
    EXPECT_TRUE(leftovers.calls[5].screenBlack);

    // With a frame rendered, the redraw shows that skull in the new texture.
    PlayerScript rendered;
    rendered.renderFirstFrame = true;
    runWith(rendered);
    EXPECT_FALSE(rendered.calls[5].screenBlack);
}

// The real player, a silent run from a clean start: what is on the screen at the end of playback 3
// and at the end of the scene.
std::vector<uint64_t>* frameHashes = nullptr;

TEST_F(SkullScene, SilentRunFrames) {
    std::vector<uint64_t> hashes;
    frameHashes = &hashes;
    struct Hasher {
        static int16_t play(int16_t frames, int16_t limit, engine3d::TexturedMesh& mesh, const gfx::Picture* texture,
                            engine3d::PlacementPath path, const uint8_t* background) {
            const int16_t reached = engine3d::playEnvMappedPath(frames, limit, mesh, texture, path, background);
            frameHashes->push_back(platform::displayHash(show::machine().video()));
            return reached;
        }
    };
    const uint32_t start = ticks();
    scenes2::skullScene(Hasher::play);
    frameHashes = nullptr;
    ASSERT_EQ(hashes.size(), 6u);
    // 1199 ticks of flight and the two 5-step fades.
    EXPECT_GE(ticks() - start, 1199u);
    EXPECT_LE(ticks() - start, 1212u);
    EXPECT_EQ(hashes[2], 0x096f2cbaafd08af8ull);
    EXPECT_EQ(hashes[5], 0x6cf6e1a1eeaf6b2eull);
}

}  // namespace
