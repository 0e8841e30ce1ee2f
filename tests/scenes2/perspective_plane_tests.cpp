// The perspective plane: the row projection's numbers, the four phases' limits without sound, the
// music ending them, and frames of the scene run alone.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes2/perspective_plane.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::levelColours;

// A part-two program as the main routine leaves it for its first scene; the colour table shown at
// every tick.
class PerspectivePlane : public testing_support::SceneTest {
protected:
    PerspectivePlane() : SceneTest({.program = resources::ProgramId::PartTwo}) {
        display().watch([this](const platform::Video& v) { coloursAt[ticks()] = v.colours(); });
    }
    const platform::ColourTable& colours() { return machine().video().colours(); }
    std::map<uint32_t, platform::ColourTable> coloursAt;
    // Textures whose texel is its own column u, or its own row v.
    static std::vector<uint8_t> columnTexture() {
        std::vector<uint8_t> t(65536);
        for (int i = 0; i < 65536; ++i) t[size_t(i)] = uint8_t(i & 255);
        return t;
    }
    static std::vector<uint8_t> rowTexture() {
        std::vector<uint8_t> t(65536);
        for (int i = 0; i < 65536; ++i) t[size_t(i)] = uint8_t(i >> 8);
        return t;
    }
    gfx::Picture loadPlanePicture() {
        gfx::Picture picture;
        gfx::loadPicture(picture, "aragga4_.fgd", 28);
        return picture;
    }
};

TEST_F(PerspectivePlane, RowProjectionNumbers) {
    struct Case {
        int16_t distance, scale, angle, uOffset;
        int x, y;
        uint8_t u, v;
        const char* what;
    };
    const Case cases[] = {
        // Steps 60 / 0, row step 0 / 75; row 0 divides by q = 300: U = 20000 - 4915, dU = 51.
        {500, 30, 0, 20000, 0, 0, 59, 206, "first pixel of the top row"},
        {500, 30, 0, 20000, 319, 0, 122, 206, "last pixel of the top row"},
        // Bottom row: q = 499, the row start has moved 199 row steps.
        {500, 30, 0, 20000, 0, 199, 66, 29, "first pixel of the bottom row"},
        // Turned a quarter: the row steps in v only; the offset 0 leaves U = 7500 * 256 / 100.
        {300, 30, 128, 0, 0, 0, 75, 142, "quarter turn"},
        // Half a turn: dU = -15360 / 300 truncates to -51 (not -52); 320 steps tell them apart.
        {500, 30, 256, 0, 319, 0, 211, 50, "negative step truncates toward zero"},
        // r = D on row 50: unprojected steps and no offset.
        {150, 30, 0, 20000, 0, 50, 233, 241, "row whose r equals D"},
        // Rows above it divide by a negative q: dU = -307, U = 20000 + 29491.
        {150, 30, 0, 20000, 0, 0, 192, 44, "negative distance term"},
    };
    const std::vector<uint8_t> byColumn = columnTexture(), byRow = rowTexture();
    std::vector<uint8_t> frame(64000);
    for (const Case& c : cases) {
        scenes2::drawPlane(byColumn.data(), frame.data(), c.distance, c.scale, c.angle, c.uOffset);
        EXPECT_EQ(frame[size_t(c.y * 320 + c.x)], c.u) << c.what;
        scenes2::drawPlane(byRow.data(), frame.data(), c.distance, c.scale, c.angle, c.uOffset);
        EXPECT_EQ(frame[size_t(c.y * 320 + c.x)], c.v) << c.what;
    }
}

// A damaged sine table (32767 for both sine and cosine) at the pulse's largest scale (8222 with
// such a table): the row steps' products pass 2^31 and wrap as the 32-bit registers did.
// stepX = 269410274 >> 7 cut to 7615; rowX = -5388205480 wrapped to -1093238184, >> 11 (-533808)
// and cut to -9520; X0 = -96 x 7615 + 952000 cut to 24352. Row 0 with D = 200 has r = D: U = X0,
// dU = 7615, and pixel x shows the texel after x + 1 steps.
TEST_F(PerspectivePlane, ADamagedTableWrapsItsProductsAt32Bits) {
    vars().sineTable.sine[5] = 32767;
    vars().sineTable.cosine[5] = 32767;
    const std::vector<uint8_t> byColumn = columnTexture();
    std::vector<uint8_t> frame(64000);
    scenes2::drawPlane(byColumn.data(), frame.data(), 200, 8222, 5, 0);
    EXPECT_EQ(frame[0], (24352 + 7615) >> 8);
    EXPECT_EQ(frame[1], (24352 + 2 * 7615) >> 8);
}

// The fade-out's scale from how far the offset has slid (512 a tick): the sine's index is the
// signed distance >> 9, AND 511, and the sine is shifted (rounding down) before its magnitude is
// taken. At e = 865 of a silent run (64 ticks into the phase) the slide is 32768, -32768 as a
// signed number: index 448, sine -181, -181 >> 2 = -46, S = 76 (a division by 4 would give 75).
// One tick back from the start: index 511, sine -3, -3 >> 2 = -1, S = 31 (not 30).
TEST_F(PerspectivePlane, ThePulsingScaleOfTheFadeOut) {
    ASSERT_EQ(vars().sineTable.sine[448], -181);
    ASSERT_EQ(vars().sineTable.sine[511], -3);
    struct Case {
        int16_t travelled;
        int16_t scale;
    };
    const Case cases[] = {{0, 30}, {512 * 32, 30 + (98 >> 2)}, {-32768, 76}, {-512, 31}};
    for (const Case& c : cases) EXPECT_EQ(scenes2::pulseScale(c.travelled), c.scale) << "travelled " << c.travelled;
}

TEST_F(PerspectivePlane, DistanceBeyondThousandIsThousand) {
    const gfx::Picture picture = loadPlanePicture();
    std::vector<uint8_t> a(64000), b(64000);
    scenes2::drawPlane(picture.pixels, a.data(), 1000, 40, 77, 1234);
    scenes2::drawPlane(picture.pixels, b.data(), 30000, 40, 77, 1234);
    EXPECT_EQ(a, b);
    scenes2::drawPlane(picture.pixels, b.data(), 999, 40, 77, 1234);
    EXPECT_NE(a, b);
}

TEST_F(PerspectivePlane, SilentPhasesEndOnTheirOwnClocks) {
    const gfx::Picture picture = loadPlanePicture();
    const uint32_t before = ticks();
    scenes2::planeScene();
    // Phase 1 ends at its tick 279; phases 2 to 4 run to tick 1201 of the phase-2 clock.
    const uint32_t elapsed = ticks() - before;
    EXPECT_GE(elapsed, 1480u);
    EXPECT_LE(elapsed, 1482u);
    // The approach leaves the palette at e / 300 while it runs (at most one frame behind).
    const auto& seen = coloursAt;
    const platform::ColourTable& at100 = seen.at(before + 100);
    EXPECT_TRUE(at100 == levelColours(picture.palette, 100, 300) ||
                at100 == levelColours(picture.palette, 99, 300));
    // Phase 4's last frame is drawn at e = 1200 with the fade at 801 + 450 - 1200 = 51 of 350.
    EXPECT_EQ(colours(), levelColours(picture.palette, 51, 350));
    // The phases 2 and 3 hold the approach's last level, 278 of 300.
    EXPECT_EQ(seen.at(before + 279 + 600), levelColours(picture.palette, 278, 300));
}

TEST_F(PerspectivePlane, MusicAtOrderFourSkipsEveryPhase) {
    playMusic().setOrder(4);
    show::ProgramVars& p = show::program();
    std::fill(p.FrameBuffer.pixels, p.FrameBuffer.pixels + 64000, uint8_t(7));
    const uint32_t before = ticks();
    scenes2::planeScene();
    EXPECT_LE(ticks() - before, 1u);
    EXPECT_TRUE(std::all_of(p.FrameBuffer.pixels, p.FrameBuffer.pixels + 64000, [](uint8_t v) { return v == 7; }));
    EXPECT_EQ(colours(), platform::ColourTable{});
}

TEST_F(PerspectivePlane, MusicEndsEachPhase) {
    // Orders 1, 2, 3, 4 arrive at ticks 100, 200, 300, 500: each phase ends on its order.
    const uint32_t base = ticks();
    playMusic().scheduleByTick({{base + 100, 1}, {base + 200, 2}, {base + 300, 3}, {base + 500, 4}});
    const gfx::Picture picture = loadPlanePicture();
    scenes2::planeScene();
    EXPECT_GE(ticks() - base, 500u);
    EXPECT_LE(ticks() - base, 501u);
    // The fade-out ends 450 ticks after phase 3's last clock reading (e = 199 of the phase-2
    // clock); the last frame, at e = 399, is at level 649 - 399 = 250 of 350.
    EXPECT_EQ(colours(), levelColours(picture.palette, 250, 350));
    // The approach stopped at order 1, at e = 99: that level held until the fade-out.
    EXPECT_EQ(coloursAt.at(base + 250), levelColours(picture.palette, 99, 300));
}

TEST_F(PerspectivePlane, EnteringAtOrderThreeFadesFromTheSceneStartClock) {
    // Phases 1 to 3 are skipped; the phase clock is still 0, so the fade ends 450 ticks after the
    // phase-2 start. Order 4 arrives at tick 300: the last frame is drawn at e = 299.
    const uint32_t base = ticks();
    playMusic().scheduleByTick({{0, 3}, {base + 300, 4}});
    const gfx::Picture picture = loadPlanePicture();
    scenes2::planeScene();
    EXPECT_EQ(colours(), levelColours(picture.palette, 450 - 299, 350));
}

TEST_F(PerspectivePlane, FramesOfTheSceneRunAlone) {
    // Approach, slide, turn, pulse with the fade-out.
    display().snapshotAtTicks({150, 500, 900, 1300});
    scenes2::planeScene();
    const std::map<uint32_t, uint64_t> expected = {{150, 0xfc40f08f76fad4b7ull},
                                                   {500, 0x945d6b2babdf9007ull},
                                                   {900, 0x030886cacc5e381aull},
                                                   {1300, 0x68c52424709e7b1aull}};
    EXPECT_EQ(display().tickHashes(), expected);
}

}  // namespace

// A refresh shows what the program wrote before its next wait: every approach frame (D = 500 - e)
// is seen with the palette written for it (level e of 300), the last one (D = 222) as well.
TEST_F(PerspectivePlane, EachRefreshShowsTheApproachFrameWithItsOwnPalette) {
    struct Seen {
        uint64_t pixels;
        platform::ColourTable colours;
    };
    std::vector<Seen> seen;
    auto pixelHash = [](const uint8_t* pixels) {
        uint64_t h = 14695981039346656037ull;
        for (int i = 0; i < 64000; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
        return h;
    };
    display().watch([&](const platform::Video& v) { seen.push_back({pixelHash(v.memory()), v.colours()}); });
    const gfx::Picture picture = loadPlanePicture();
    playMusic().scheduleByTick({{ticks() + 290, 1}, {ticks() + 291, 4}});  // the approach alone
    scenes2::planeScene();

    std::map<uint64_t, int16_t> distanceOf;
    std::vector<uint8_t> frame(64000);
    for (int16_t d = 222; d <= 500; ++d) {
        scenes2::drawPlane(picture.pixels, frame.data(), d, 30, 0, 20000);
        distanceOf[pixelHash(frame.data())] = d;
    }
    std::map<int16_t, int> shown;
    for (const Seen& s : seen) {
        const auto it = distanceOf.find(s.pixels);
        if (it == distanceOf.end()) continue;
        ++shown[it->second];
        EXPECT_TRUE(s.colours == levelColours(picture.palette, 500 - it->second, 300)) << "D = " << it->second;
    }
    for (int16_t d = 222; d <= 500; ++d) EXPECT_GT(shown[d], 0) << "D = " << d << " never shown";
}
