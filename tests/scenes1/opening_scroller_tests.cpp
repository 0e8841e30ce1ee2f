// Opening scroller: the columns of each step, what the screen shows while the strips enter, cross
// and leave, the pacing by the display (two refreshes a step), the music start at step 50, a
// missing strip, and frames of the shipped strips.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gfx/framebuffer.h"
#include "scenes1/opening_scroller.h"
#include "show/fatal.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::SceneProgram;

TEST(OpeningScroller, ColumnsOfEachStep) {
    struct Case {
        int16_t step;
        int16_t destination, source, count;
    };
    const Case cases[] = {
        {-320, 320, 0, 0},   // nothing yet
        {-319, 319, 0, 1},   // strip column 0 at screen column 319
        {-1, 1, 0, 319},     {0, 0, 0, 320},   {704, 0, 704, 320},
        {705, 0, 705, 319},  // screen column 319 keeps what it had
        {1023, 0, 1023, 1},
    };
    for (const Case& c : cases) {
        const scenes1::ScrollSpan s = scenes1::scrollSpan(c.step, int16_t(1024 - c.step));
        EXPECT_EQ(s.destination, c.destination) << c.step;
        EXPECT_EQ(s.source, c.source) << c.step;
        EXPECT_EQ(s.count, c.count) << c.step;
    }
}

// Strip s, row r, column c of the fixture: bands of 16 columns, different in every row and strip.
uint8_t stripValue(int s, int r, int c) { return uint8_t(1 + ((c / 16) + r) % 63 + 63 * s); }

// A part-one pack whose four strips are the fixture (runs of 16), with a grey palette.
std::string writeStripPack() {
    const std::string dir = testing_support::makeTempDirectory();
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i / 3);
    std::map<int, std::vector<uint8_t>> resources{{2, testing_support::sineTableBytes()}};
    for (int s = 0; s < 4; ++s) {
        std::vector<uint8_t> encoded;
        for (int r = 0; r < 50; ++r) {
            for (int c = 0; c < 1024; c += 16) {
                encoded.push_back(0xC0 | 16);
                encoded.push_back(stripValue(s, r, c));
            }
        }
        resources[3 + s] = testing_support::fgdBytes(palette, 1024, 50, encoded);
    }
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne, resources);
    return dir;
}

// What a screen row y should hold: strip column source(x) at screen column x, or black (-1).
template <class SourceColumn>
void expectScreen(const std::vector<uint8_t>& screen, SourceColumn source, const char* what) {
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < 320; ++x) {
            const int c = source(x);
            const uint8_t expected = c < 0 ? 0 : stripValue(y / 50, y % 50, c);
            ASSERT_EQ(screen[size_t(y * 320 + x)], expected) << what << " row " << y << " column " << x;
        }
    }
}

TEST(OpeningScroller, StripsEnterCrossAndLeavePacedByTheDisplay) {
    const std::string dir = writeStripPack();
    SceneProgram h({.dataDirectory = dir});
    // The result of step i is on the display from 4 + 2 (i + 320) refreshes after the start: one
    // for the palette write, two waits per step, and the refresh after the copy.
    const uint64_t start = h.refreshNumber();
    const std::map<int, int> stepAt = {{-320, 0}, {-319, 0}, {0, 0}, {704, 0}, {705, 0}};
    std::map<int, std::vector<uint8_t>> seen;
    h.display().watch([&](const platform::Video& v) {
        const uint64_t refresh = h.refreshNumber();
        for (const auto& [step, unused] : stepAt) {
            if (refresh == start + 4 + 2 * uint64_t(step + 320)) seen[step].assign(v.memory(), v.memory() + 64000);
        }
    });
    scenes1::openingScroller();
    EXPECT_EQ(h.refreshNumber() - start, 1u + 2688u);  // the palette write, then 1344 steps of two
    ASSERT_EQ(seen.size(), stepAt.size());
    expectScreen(seen[-320], [](int) { return -1; }, "step -320");
    expectScreen(seen[-319], [](int x) { return x == 319 ? 0 : -1; }, "step -319");
    expectScreen(seen[0], [](int x) { return x; }, "step 0");
    expectScreen(seen[704], [](int x) { return 704 + x; }, "step 704");
    // While the strips leave, the columns right of the copied span keep the last column copied
    // there: strip column 1023.
    expectScreen(seen[705], [](int x) { return x < 319 ? 705 + x : 1023; }, "step 705");
    const std::vector<uint8_t> last(h.machine().video().memory(), h.machine().video().memory() + 64000);
    expectScreen(last, [](int) { return 1023; }, "after step 1023");
    EXPECT_EQ(h.machine().video().colours()[200], (platform::Rgb666{50, 50, 50}));  // 200 >> 2
    // The frame buffer was cleared; every strip block was given back.
    EXPECT_EQ(h.vars().FrameBuffer.pixels[12345], 0);
    EXPECT_EQ(h.machine().memory().liveBlocks(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(OpeningScroller, TheMusicStartsAtStepFiftyOnlyWithSound) {
    const std::string dir = writeStripPack();
    {
        SceneProgram h({.dataDirectory = dir});
        testing_support::ScriptedMusicCard& card = h.playMusic();
        const uint64_t start = h.refreshNumber();
        uint64_t startedAt = 0;
        card.onStartMusic = [&] { startedAt = h.refreshNumber(); };
        scenes1::openingScroller();
        EXPECT_EQ(card.startMusicCalls(), 1);
        EXPECT_EQ(startedAt - start, 1u + 740u);  // after the palette write and 370 steps
    }
    {
        SceneProgram h({.dataDirectory = dir});
        testing_support::ScriptedMusicCard& card = h.playMusic();
        h.vars().soundActive = 0;
        const uint64_t start = h.refreshNumber();
        scenes1::openingScroller();
        EXPECT_EQ(card.startMusicCalls(), 0);
        EXPECT_EQ(h.refreshNumber() - start, 1u + 2688u);
    }
    std::filesystem::remove_all(dir);
}

TEST(OpeningScroller, ADamagedStripEndsTheShow) {
    const std::string dir = writeStripPack();
    // The third strip claims 1024 x 200 pixels, more than a picture can hold.
    std::vector<uint8_t> damaged = testing_support::fgdBytes({}, 1024, 200, {0xC0 | 63, 1});
    std::map<int, std::vector<uint8_t>> resources{{2, testing_support::sineTableBytes()}, {5, damaged}};
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne, resources);
    SceneProgram h({.dataDirectory = dir});
    EXPECT_EQ(testing_support::fatalMessageOf([] { scenes1::openingScroller(); }), show::MsgFilesCorrupted);
    std::filesystem::remove_all(dir);
}

TEST(OpeningScroller, FramesOfTheShippedStrips) {
    SceneProgram h;
    // Entering, the title across the screen, the music step, leaving, and the black end.
    const std::map<uint32_t, uint64_t> golden = {
        {3000, 0xddb4ab68d4d7f494ull},
        {10570, 0xb2af86aaface24bbull},
        {20000, 0x435b593678a39667ull},
        {30000, 0x760dad5d2822f69eull},
        {38300, 0xb5a9137854177198ull},
    };
    EXPECT_EQ(h.hashesWhileRunning(scenes1::openingScroller, {3000, 10570, 20000, 30000, 38300}), golden);
}

}  // namespace
