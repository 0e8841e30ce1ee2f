/*
 * Checks palette writes, fades and the shade table by running the gfx calls on a test program and
 * reading back its video, clock and console. A fade is judged by the colours it leaves, by the
 * video's write counter against the clock's refresh number, or by a display added to the machine
 * that records what each refresh shows. The last recorded refresh arrives only when the program
 * waits again, so those tests wait for one more retrace before reading. Failures that end the
 * program surface as show::ProgramExit, with the printed message checked on the console.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "platform/display.h"
#include "show/fatal.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::TestProgram;

// 256 colours of three eight-bit components. The multiplier spreads the values, and colour 0 is
// then fixed at 255, 3, 100 so that expected results can be worked out by hand: the largest
// component, one that the shift by two turns into 0, and one in between.
std::array<uint8_t, 768> testPalette() {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i * 37) & 255);
    p[0] = 255;
    p[1] = 3;
    p[2] = 100;
    return p;
}

TEST(Palette, ComponentsBecomeSixBitsOnWrite) {
    TestProgram t;
    const auto p = testPalette();
    gfx::setPalette(p.data());
    const auto& c = t.machine().video().colours();
    EXPECT_EQ(c[0].r, 63);  // 255 >> 2
    EXPECT_EQ(c[0].g, 0);   // 3 >> 2
    EXPECT_EQ(c[0].b, 25);
    gfx::setPaletteBlack();
    EXPECT_EQ(t.machine().video().colours()[0].r, 0);
}

// A level at or above the maximum gives the whole palette, and one at or below zero gives black.
// Without the upper limit, level 11 of 10 would turn 255 into 280, and 280 >> 2 = 70 no longer
// fits in six bits. Between the ends the scaling comes before the shift: 255 x 5 / 10 = 127, then
// 127 >> 2 = 31.
TEST(Palette, LevelsBetweenBlackAndThePalette) {
    TestProgram t;
    const auto p = testPalette();
    // Returns the table by value, so `full` and `black` stay snapshots while later writes change
    // the display.
    auto colours = [&] { return t.machine().video().colours(); };
    gfx::setPalette(p.data());
    const auto full = colours();
    gfx::setPaletteLevel(p.data(), 10, 10);
    EXPECT_EQ(colours(), full);
    gfx::setPaletteLevel(p.data(), 11, 10);
    EXPECT_EQ(colours(), full);
    gfx::setPaletteBlack();
    const auto black = colours();
    gfx::setPaletteLevel(p.data(), 0, 10);
    EXPECT_EQ(colours(), black);
    gfx::setPaletteLevel(p.data(), -5, 10);
    EXPECT_EQ(colours(), black);
    gfx::setPaletteLevel(p.data(), 5, 10);
    EXPECT_EQ(colours()[0].r, (255 * 5 / 10) >> 2);
}

struct FadeCase {
    const char* what;
    resources::ProgramId program;
    void (*fade)(const uint8_t*, int16_t);
    int16_t steps;
    // Colour writes expected for `steps`: both ends of a fade are written, so n steps take n + 1
    // writes, except in part one's fade from white, which takes n.
    int writes;
};

TEST(Palette, EachFadeWritesOncePerStep) {
    const FadeCase cases[] = {
        {"fade in 1", resources::ProgramId::PartOne, gfx::fadeIn, 1, 2},
        {"fade in 30", resources::ProgramId::PartOne, gfx::fadeIn, 30, 31},
        {"fade out 15", resources::ProgramId::PartOne, gfx::fadeOut, 15, 16},
        {"to white 1", resources::ProgramId::PartOne, gfx::fadeToWhite, 1, 2},
        {"from white 10, part one", resources::ProgramId::PartOne, gfx::fadeFromWhite, 10, 10},
        {"from white 10, part two", resources::ProgramId::PartTwo, gfx::fadeFromWhite, 10, 11},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program for each case, because the program id changes how many writes
        // fadeFromWhite makes.
        TestProgram t(c.program);
        const auto p = testPalette();
        const uint64_t before = t.machine().video().colourWrites();
        const uint64_t refreshBefore = t.machine().clock().refreshNumber();
        c.fade(p.data(), c.steps);
        EXPECT_EQ(t.machine().video().colourWrites() - before, uint64_t(c.writes));
        // Every write waited for a retrace of its own.
        EXPECT_EQ(t.machine().clock().refreshNumber() - refreshBefore, uint64_t(c.writes));
    }
}

TEST(Palette, FadesEndWhereTheyShould) {
    const auto p = testPalette();
    // The colours are returned by value because the program they come from is destroyed when the
    // lambda returns.
    auto last = [&](resources::ProgramId id, void (*fade)(const uint8_t*, int16_t), int16_t n) {
        TestProgram t(id);
        fade(p.data(), n);
        return t.machine().video().colours();
    };
    const auto white = last(resources::ProgramId::PartOne, gfx::fadeToWhite, 4);
    EXPECT_EQ(white[17], (platform::Rgb666{63, 63, 63}));
    const auto black = last(resources::ProgramId::PartOne, gfx::fadeOut, 4);
    EXPECT_EQ(black[17], (platform::Rgb666{0, 0, 0}));
    // Part one's fade from white stops one step short: (9c + 255) / 10 >> 2.
    const auto partOne = last(resources::ProgramId::PartOne, gfx::fadeFromWhite, 10);
    // With c = 3 this is 282 / 10 = 28, then 28 >> 2 = 7, so a trace of white remains. Part two
    // writes the final step as well and reaches 3 >> 2 = 0.
    EXPECT_EQ(partOne[0].g, ((9 * 3 + 255) / 10) >> 2);
    const auto partTwo = last(resources::ProgramId::PartTwo, gfx::fadeFromWhite, 10);
    EXPECT_EQ(partTwo[0].g, 3 >> 2);
}

// What the screen showed at each refresh. Every palette write waits for a retrace and lands in
// its blanking, so the refresh it waited for shows it.
struct ShownColours : platform::Display {
    std::vector<platform::ColourTable> refreshes;
    void refresh(const platform::Video& video, uint64_t) override { refreshes.push_back(video.colours()); }
};

// Runs `fade` on a program whose display records what it shows; returns the colour tables of the
// fade's writes in order.
template <typename Fade>
std::vector<platform::ColourTable> writesOf(TestProgram& t, Fade fade) {
    auto display = std::make_unique<ShownColours>();
    // Taken before the pointer is moved away; the machine then owns the display, and the reference
    // is good only while the machine keeps it.
    ShownColours& shown = *display;
    t.machine().addDisplay(std::move(display));
    const uint64_t before = t.machine().video().colourWrites();
    fade();
    const size_t writes = size_t(t.machine().video().colourWrites() - before);
    gfx::waitRetrace();  // the last write's refresh is taken when the program next waits
    EXPECT_GE(shown.refreshes.size(), writes);
    // Counting back from the end leaves out refreshes recorded before the fade's first write.
    return std::vector<platform::ColourTable>(shown.refreshes.end() - long(writes), shown.refreshes.end());
}

TEST(Palette, ScreenFadeStartsFromWhatIsShown) {
    TestProgram t;
    platform::ColourTable shown{};
    shown[3] = {40, 20, 63};
    shown[200] = {1, 2, 3};
    // Written straight to the video, with no gfx palette call, so the fade can learn these colours
    // only from the display.
    t.machine().video().writeColours(shown);
    const auto writes = writesOf(t, [] { gfx::fadeScreenOut(30); });
    ASSERT_EQ(writes.size(), 31u);
    // The shown values become 8-bit ones (x 4) and fade from there: the screen first, unchanged.
    EXPECT_EQ(writes[0], shown);
    // Step 15 of 30: 160 x 15 / 30 >> 2 = 20, 80 -> 10, 252 -> 31; 4 x 15 / 30 >> 2 = 0.
    EXPECT_EQ(writes[15][3], (platform::Rgb666{20, 10, 31}));
    // Components 2 and 3 become 8 and 12, halve to 4 and 6, and both shift down to 1.
    EXPECT_EQ(writes[15][200], (platform::Rgb666{0, 1, 1}));
    EXPECT_EQ(writes[30][3], (platform::Rgb666{0, 0, 0}));
}

TEST(Palette, FadeFromWhiteStartsAllWhite) {
    TestProgram t;
    const auto p = testPalette();
    const auto writes = writesOf(t, [&] { gfx::fadeFromWhite(p.data(), 10); });
    // Write k mixes k parts palette with 10 - k parts white, so the ten writes run from k = 0 to k
    // = 9.
    ASSERT_EQ(writes.size(), 10u);
    platform::ColourTable white{};
    white.fill({63, 63, 63});
    EXPECT_EQ(writes[0], white);
    // a = 1: (c + 9 x 255) / 10 >> 2; for c = 3, 2298 / 10 = 229 -> 57.
    EXPECT_EQ(writes[1][0].g, ((3 + 9 * 255) / 10) >> 2);
}

// What a refresh shows is what the program wrote in the retrace it began with, before its next
// wait: the palette written after waiting for the retrace and the frame presented after it.
TEST(Palette, ARefreshShowsThePaletteAndFrameWrittenInItsBlanking) {
    struct Refresh {
        uint64_t number;
        platform::ColourTable colours;
        uint8_t pixel;
    };
    struct Recorder : platform::Display {
        const platform::Clock* clock = nullptr;
        std::vector<Refresh> seen;
        void refresh(const platform::Video& video, uint64_t) override {
            // One pixel is enough to identify a frame, since each frame presented below is filled
            // with a single value.
            seen.push_back({clock->refreshNumber(), video.colours(), video.memory()[12345]});
        }
    };
    TestProgram t(resources::ProgramId::PartTwo);
    auto display = std::make_unique<Recorder>();
    Recorder& recorder = *display;
    // Must be set before the display is added, because refresh() reads the clock through this
    // pointer.
    recorder.clock = &t.machine().clock();
    t.machine().addDisplay(std::move(display));
    gfx::setGraphicsMode();
    const auto p = testPalette();
    // Looks a refresh up by its number, not its position, so extra refreshes do no harm. The
    // returned reference points into `seen`, which can move when another refresh is recorded, so
    // don't hold it across a wait.
    auto shownAt = [&](uint64_t number) -> const Refresh& {
        for (const Refresh& r : recorder.seen) {
            if (r.number == number) return r;
        }
        throw std::out_of_range("refresh " + std::to_string(number) + " was not shown");
    };

    // A fade: the refresh each write waited for shows that write, black first, the palette last.
    uint64_t start = t.machine().clock().refreshNumber();
    gfx::fadeIn(p.data(), 4);
    gfx::waitRetrace();
    for (int i = 0; i <= 4; ++i) {
        EXPECT_TRUE(shownAt(start + 1 + uint64_t(i)).colours == testing_support::levelColours(p.data(), i, 4))
            << "fade step " << i;
    }

    // A scene's frame: palette level e written after the retrace, then frame e presented.
    std::vector<uint8_t> frame(64000);
    start = t.machine().clock().refreshNumber();
    for (int e = 1; e <= 3; ++e) {
        std::fill(frame.begin(), frame.end(), uint8_t(e));
        // This call takes the loop's one retrace wait. presentFrame must not add another, or frame
        // e would miss refresh start + e.
        gfx::setPaletteLevel(p.data(), int16_t(e), 3);
        gfx::presentFrame(frame.data());
    }
    gfx::waitRetrace();
    for (int e = 1; e <= 3; ++e) {
        const Refresh& r = shownAt(start + uint64_t(e));
        EXPECT_EQ(r.pixel, e) << "frame " << e;
        EXPECT_TRUE(r.colours == testing_support::levelColours(p.data(), e, 3)) << "frame " << e;
    }
}

TEST(ShadeTable, LoadsOnceAndFreesOnce) {
    const std::string dir = testing_support::makeTempDirectory();
    std::vector<uint8_t> table(32768);
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7);
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne, {{23, table}});
    TestProgram t(resources::ProgramId::PartOne, dir);
    gfx::loadShadeTable("textu2.pal", 23);
    // Row 5, column 9 is offset 1289; 1289 x 7 = 9023, which is 63 in eight bits.
    EXPECT_EQ(t.vars().ShadeTable[5 * 256 + 9], uint8_t((5 * 256 + 9) * 7));
    // Loading again while a table is held ends the program instead of replacing the table.
    EXPECT_THROW(gfx::loadShadeTable("textu2.pal", 23), show::ProgramExit);
    EXPECT_EQ(t.console().output(), "<cls>Internal error\n");
}

TEST(ShadeTable, AMissingResourceOrMemoryEndsTheProgram) {
    // A capParagraphs of 0 leaves the memory uncapped. The table needs 32768 bytes, or 2048
    // paragraphs of 16 bytes, so a cap of 100 is far too small.
    struct Case { const char* what; bool pack; uint64_t capParagraphs; const char* printed; };
    const Case cases[] = {
        {"the resource cannot be opened", false, 0, "<cls>Internal error\n"},
        {"no memory for the table", true, 100, "<cls>Can\xEFt alloc memory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::makeTempDirectory();
        // The memory case needs a pack so that the load gets past opening the resource and fails
        // at the allocation.
        if (c.pack) testing_support::writeTestPack(dir, resources::ProgramId::PartOne, {});
        TestProgram t(resources::ProgramId::PartOne, dir);
        if (c.capParagraphs) t.machine().memory().setCapParagraphs(c.capParagraphs);
        EXPECT_THROW(gfx::loadShadeTable("textu2.pal", 23), show::ProgramExit);
        EXPECT_EQ(t.console().output(), c.printed);
    }
}

TEST(ShadeTable, FreeWithoutATableIsAnInternalError) {
    TestProgram t;
    EXPECT_THROW(gfx::freeShadeTable(), show::ProgramExit);
    EXPECT_EQ(t.console().output(), "<cls>Internal error\n");
}

}  // namespace
