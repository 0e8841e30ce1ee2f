/*
 * Checks the marble melt at two levels: single passes over small hand-made pictures, then the
 * whole scene on the two loaded pictures. MeltFixture supplies four separate blocks, so that each
 * expected average can be worked out by hand. MarbleMelt loads the pictures in its constructor and
 * copies the second one, because the scene melts that picture in place and the tests still need
 * its first state. The scene tests then compare screen, pictures, colours and elapsed ticks with
 * that copy and with the expected pacing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/marble_melt.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes1;
using testing_support::SceneTest;
using testing_support::fatalMessageOf;
using testing_support::TestProgram;

// Blocks as the loader gives them: 64000 pixels in a zeroed block of 64 KB.
struct MeltFixture {
    // Must stay the first member: members are initialised in declaration order, so the program
    // exists before the allocBlock calls below run.
    TestProgram program;
    uint8_t* frame = show::allocBlock(64000);
    uint8_t* base = show::allocBlock(64000);
    uint8_t* melt = show::allocBlock(64000);
    uint8_t* mask = show::allocBlock(64000);
    MeltFixture() {
        // Neither 0xAA nor the base value 7 is an expected melt result, so a pixel that was
        // skipped or wrongly kept shows up.
        std::memset(frame, 0xAA, 64000);
        std::memset(base, 7, 64000);
    }
};

TEST(MeltPass, NeighboursInPlaceAcrossRowsAndOutsideThePicture) {
    MeltFixture f;
    // Fills only the pixels. The rest of the 64 KB block stays zero, which both corner cases count
    // on.
    std::memset(f.melt, 10, 64000);
    const int h = 50 * 320 + 100, v = 80 * 320 + 200, c = 5 * 320;
    struct Case { int pixel; uint8_t expected; const char* what; };
    f.melt[h - 1] = 60;    // kept; its right neighbour and then the one after it melt
    f.melt[v - 320] = 110;  // kept; the pixel below it and the one below that melt
    f.melt[c - 1] = 250;    // the last pixel of row 4, left of column 0 of row 5
    for (int i : {h, h + 1, v, v + 320, c, 0, 63999}) f.mask[i] = 1;
    // (100 + 50 + 30 + 0 + 0) / 5 = 36.
    f.melt[1] = 50, f.melt[320] = 30, f.melt[0] = 100;            // (0, 0)
    // (200 + 40 + 20 + 0 + 0) / 5 = 52.
    f.melt[63998] = 40, f.melt[63679] = 20, f.melt[63999] = 200;  // (319, 199)
    meltPass(f.frame, f.base, f.melt, f.mask);
    const Case cases[] = {
        {h, 20, "(60 + 10 + 10 + 10 + 10) / 5"},
        {h + 1, 12, "the left neighbour is already 20"},
        {v, 30, "(10 + 10 + 10 + 110 + 10) / 5"},
        {v + 320, 14, "the upper neighbour is already 30"},
        {c, 58, "column 0 takes (319, 4) as its left neighbour"},
        {0, 36, "above and left of (0, 0) lie offsets 65216 and 65535: zero"},
        {63999, 52, "right and below (319, 199) lie offsets 64000 and 64319: zero"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(f.melt[k.pixel], k.expected) << k.what;
        EXPECT_EQ(f.frame[k.pixel], k.expected) << k.what;
    }
    // Every other byte of the frame shows the base picture, whatever the frame held before.
    int shownBase = 0;
    for (int i = 0; i < 64000; ++i) shownBase += f.frame[i] == 7;
    EXPECT_EQ(shownBase, 64000 - 7);
    EXPECT_EQ(f.melt[h - 1], 60);  // kept pixels stay as they were
}

TEST(MeltPass, MaskValuesZeroAnd63Keep) {
    MeltFixture f;
    for (int m = 0; m < 256; ++m) {
        // The pass writes its averages back into this block, so each mask value needs a fresh
        // start.
        std::memset(f.melt, 100, 64000);
        f.mask[1000] = uint8_t(m);
        f.melt[1000] = 200;
        meltPass(f.frame, f.base, f.melt, f.mask);
        const bool melted = f.frame[1000] == (200 + 4 * 100) / 5;
        EXPECT_EQ(melted, m != 0 && m != 63) << m;
        // Also rejects a third outcome: a pixel that is not 120 must show the base value 7.
        EXPECT_EQ(f.frame[1000], melted ? 120 : 7) << m;
    }
}

class MarbleMelt : public SceneTest {
protected:
    MarbleMelt() {
        gfx::loadPicture(vars().scenePicture, "graymarb.fgd", 8);
        gfx::loadPicture(vars().secondPicture, "graymar2.fgd", 9);
        original.assign(vars().secondPicture.pixels, vars().secondPicture.pixels + 64000);
        std::memset(vars().FrameBuffer.pixels, 0xAA, 64000);
    }
    uint64_t runScene() {
        const uint32_t start = vars().TickCounter.load();
        machine().beginScene(1, 4, "marble");
        marbleMelt(vars().scenePicture, vars().secondPicture);
        machine().endScene();
        return vars().TickCounter.load() - start;
    }
    std::vector<uint8_t> original;  // the melt picture as loaded: the mask
};

TEST_F(MarbleMelt, FadesInThenTwentyPassesKeepingTheUnmarkedPixels) {
    const size_t blocksBefore = machine().memory().liveBlocks();
    display().snapshotAtTicks({30});
    const uint64_t ticks = runScene();
    // 61 palette writes and 20 passes, each waiting for a retrace: 81 retraces of 1/70 s.
    EXPECT_GE(ticks, 68u);
    // 81 / 70 s is about 69.4 ticks at 60 Hz; the bounds leave room for rounding at both ends.
    EXPECT_LE(ticks, 71u);
    EXPECT_EQ(machine().sceneLog().scenes().back().frames, 21u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocksBefore);  // the mask is freed

    const uint8_t* base = vars().scenePicture.pixels;
    const uint8_t* melt = vars().secondPicture.pixels;
    const uint8_t* screen = machine().video().memory();
    int melting = 0, changed = 0;
    for (int i = 0; i < 64000; ++i) {
        // Asks the picture as loaded, since averaging may have changed a melting pixel to any
        // value, even 0 or 63.
        if (meltsAt(original[size_t(i)])) {
            ++melting;
            changed += melt[i] != original[size_t(i)];
            EXPECT_EQ(screen[i], melt[i]) << i;
        } else {
            ASSERT_EQ(screen[i], base[i]) << i;
            ASSERT_EQ(melt[i], original[size_t(i)]) << i;
        }
    }
    EXPECT_GT(melting, 10000);  // the stand-in marks a large shape
    // Not every marked pixel has to differ: an average can land on the old value, as inside an
    // even area.
    EXPECT_GT(changed, melting / 2);
    const auto& colours = machine().video().colours();
    const uint8_t* palette = vars().scenePicture.palette;
    // Green is the second byte of each palette triple. The shift brings 8 bits down to the
    // display's 6, so 255 becomes 63, and a match means the fade reached full strength.
    for (size_t k = 0; k < 256; ++k) EXPECT_EQ(colours[k].g, palette[3 * k + 1] >> 2) << k;

    // Fading in; the last frame.
    EXPECT_EQ(display().tickHashes(), (std::map<uint32_t, uint64_t>{{30, 0x6c36de7cb9f9fe9eull}}));
    EXPECT_EQ(platform::displayHash(machine().video()), 0xe957dbed73172cacull);
}

TEST_F(MarbleMelt, WithMusicWaitsForOrderNine) {
    // Tick 300 lies far beyond the 71 ticks of a silent run, so only the wait for the order can
    // explain the end time.
    playMusic().scheduleByTick({{0, 8}, {300, 9}});
    runScene();
    EXPECT_GE(vars().TickCounter.load(), 300u);
    EXPECT_LE(vars().TickCounter.load(), 301u);
}

TEST_F(MarbleMelt, NoRoomForTheMaskEndsWithTheMemoryMessage) {
    // 1000 paragraphs are 16000 bytes, too few for a mask of 64000. The pictures are already
    // loaded and counted as in use, so the mask is what fails.
    machine().memory().setCapParagraphs(machine().memory().paragraphsInUse() + 1000);
    EXPECT_EQ(fatalMessageOf([&] { marbleMelt(vars().scenePicture, vars().secondPicture); }),
              std::string(show::MsgCantAllocMemory));
}

}  // namespace
