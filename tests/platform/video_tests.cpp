/*
 * Checks how six-bit colours and indexed pixels become eight-bit RGB, and how the text console
 * converts characters and moves its cursor. The picture tests set a graphics mode first, because a
 * mode set clears memory and loads default colours, then write colours and pixels and choose the
 * row mode with setMaxScanLine. They read the result through displayImage or, in one test, from
 * PNG files captured while idle() lets show time pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/display_image.h"
#include "platform/png_writer.h"
#include "tests/support/test_program.h"
#include "platform/video.h"

namespace {

TEST(Video, EverySixBitLevelScalesToEightBits) {
    for (int v = 0; v < 64; ++v) {
        // Adding 31, half of 63 rounded down, rounds to the nearest level: 32 gives 8191 / 63 =
        // 130, where plain truncation of 8160 / 63 would give 129.
        const int expected = (v * 255 + 31) / 63;
        EXPECT_EQ(platform::dacTo8Bit(uint8_t(v)), expected) << v;
    }
    EXPECT_EQ(platform::dacTo8Bit(63), 255);
    EXPECT_EQ(platform::dacTo8Bit(0), 0);
}

TEST(Video, TheColourTableKeepsSixBitsAndReadsBackWhatWasWritten) {
    platform::Video video;
    platform::ColourTable t{};
    t[7] = {63, 32, 1};
    t[8] = {64 + 5, 255, 128};  // the DAC keeps the low six bits
    video.writeColours(t);
    EXPECT_EQ(video.colours()[7], (platform::Rgb666{63, 32, 1}));
    // Masking with 63 turns 69, 255 and 128 into 5, 63 and 0; a clamp would give 63 for all three.
    EXPECT_EQ(video.colours()[8], (platform::Rgb666{5, 63, 0}));
}

TEST(Video, MaxScanLineThreeShowsOnlyTheFirstHundredRowsTwiceAsTall) {
    platform::Video video;
    video.setMode(platform::VideoMode::Graphics13h);
    platform::ColourTable t{};
    t[1] = {63, 0, 0};
    t[2] = {0, 0, 63};
    video.writeColours(t);
    uint8_t* mem = video.memory();
    for (int y = 0; y < 200; ++y) {
        // The parity of a row picks red or blue and the lower half stays black, so a pixel's
        // colour tells which memory row it came from.
        for (int x = 0; x < 320; ++x) mem[y * 320 + x] = y < 100 ? uint8_t(1 + (y & 1)) : 0;
    }
    auto pixel = [&](const std::vector<uint8_t>& rgb, int x, int y) {
        return std::to_string(rgb[size_t(y * 320 + x) * 3]) + "," + std::to_string(rgb[size_t(y * 320 + x) * 3 + 2]);
    };
    auto full = platform::displayImage(video);
    EXPECT_EQ(pixel(full, 0, 0), "255,0");
    EXPECT_EQ(pixel(full, 0, 1), "0,255");
    EXPECT_EQ(pixel(full, 0, 150), "0,0");
    EXPECT_EQ(video.visibleRows(), 200);

    video.setMaxScanLine(3);
    // A row is drawn on one scan line more than the register says, so 3 means four of the mode's
    // 400 lines for each row: 400 / 4 = 100 rows, against 400 / 2 = 200 before.
    EXPECT_EQ(video.visibleRows(), 100);
    auto low = platform::displayImage(video);
    // Display lines 0 and 1 both show row 0, lines 2 and 3 row 1; line 199 shows row 99.
    EXPECT_EQ(pixel(low, 5, 0), "255,0");
    EXPECT_EQ(pixel(low, 5, 1), "255,0");
    EXPECT_EQ(pixel(low, 5, 2), "0,255");
    EXPECT_EQ(pixel(low, 5, 3), "0,255");
    EXPECT_EQ(pixel(low, 5, 199), "0,255");
    video.setMaxScanLine(1);
    EXPECT_EQ(pixel(platform::displayImage(video), 0, 150), "0,0");
}

// Every pixel of both row modes against the plain conversion, with every index and colour used,
// into a buffer that held another picture before.
TEST(Video, TheDisplayImageIsEveryPixelThroughTheColourTable) {
    platform::Video video;
    video.setMode(platform::VideoMode::Graphics13h);
    platform::ColourTable t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = {uint8_t(i % 64), uint8_t((i * 7 + 3) % 64), uint8_t(63 - i % 64)};
    video.writeColours(t);
    uint8_t* mem = video.memory();
    // 31 is odd, so a run of 256 pixels in a row meets all 256 indices. The row number is needed
    // too: one row further, i * 31 alone grows by 9920, which is 192 in a byte, and as the colour
    // table repeats after 64 entries, all rows would look alike and a wrongly chosen row would
    // pass.
    for (int i = 0; i < 64000; ++i) mem[i] = uint8_t(i * 31 + i / 320);
    // Seven bytes fit no picture, so the first call must resize the buffer; the second finds the
    // picture of the other row mode in it.
    std::vector<uint8_t> rgb(7, 1);
    for (uint8_t maxScanLine : {uint8_t(1), uint8_t(3)}) {
        video.setMaxScanLine(maxScanLine);
        const int rows = video.visibleRows();
        platform::displayImage(video, rgb);
        ASSERT_EQ(rgb.size(), size_t(320 * 200 * 3));
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const platform::Rgb666 c = t[mem[(y * rows / 200) * 320 + x]];
                const uint8_t* p = &rgb[size_t(y * 320 + x) * 3];
                ASSERT_EQ(p[0], platform::dacTo8Bit(c.r)) << x << "," << y;
                ASSERT_EQ(p[1], platform::dacTo8Bit(c.g)) << x << "," << y;
                ASSERT_EQ(p[2], platform::dacTo8Bit(c.b)) << x << "," << y;
            }
        }
        EXPECT_EQ(platform::displayImage(video), rgb);
    }
}

TEST(Video, PngFramesShowTheHundredRowModeTwiceAsTall) {
    // Rows 0..99 alternate red and blue; rows 100..199 are green and must not be seen.
    platform::MachineOptions o = platform::headlessVirtualOptions();
    o.framesDirectory = testing_support::makeTempDirectory();
    o.captureTimesMs = {100, 200};
    platform::Machine machine(o, std::make_unique<platform::ScriptedConsole>());
    platform::Video& video = machine.video();
    machine.setVideoMode(platform::VideoMode::Graphics13h);
    platform::ColourTable t{};
    t[1] = {63, 0, 0};
    t[2] = {0, 0, 63};
    t[3] = {0, 63, 0};
    video.writeColours(t);
    for (int y = 0; y < 200; ++y) {
        std::fill_n(video.memory() + y * 320, 320, uint8_t(y < 100 ? 1 + (y & 1) : 3));
    }
    // The first capture is due at 100 ms, so the row mode must be set before any idling; the
    // switch back at 150 ms falls between the two captures.
    video.setMaxScanLine(3);
    while (machine.showTimeMs() < 150) machine.idle();
    video.setMaxScanLine(1);
    while (!machine.capturesDone()) machine.idle();

    auto lineColours = [](const std::vector<uint8_t>& rgb, int line) {
        const uint8_t* p = rgb.data() + size_t(line) * 320 * 3;
        return std::string(p[0] ? "r" : "") + (p[1] ? "g" : "") + (p[2] ? "b" : "");
    };
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb(o.framesDirectory + "/" + platform::frameFileName(100), w, h, rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    for (int line = 0; line < 200; ++line) {
        // Display line 2r and 2r + 1 both show row r.
        EXPECT_EQ(lineColours(rgb, line), (line / 2) % 2 ? "b" : "r") << line;
    }
    ASSERT_TRUE(platform::readPngRgb(o.framesDirectory + "/" + platform::frameFileName(200), w, h, rgb));
    EXPECT_EQ(lineColours(rgb, 1), "b");
    EXPECT_EQ(lineColours(rgb, 150), "g");
    std::filesystem::remove_all(o.framesDirectory);
}

TEST(Video, ModeSetClearsMemoryAndLoadsDefaultColours) {
    platform::Video video;
    video.memory()[1234] = 9;
    video.setMode(platform::VideoMode::Graphics13h);
    EXPECT_EQ(video.memory()[1234], 0);
    EXPECT_EQ(video.colours()[15], (platform::Rgb666{63, 63, 63}));
    EXPECT_EQ(video.maxScanLine(), 1);
}

TEST(Console, CodePage850BytesBecomeTheirCharacters) {
    // EF is the acute accent of code page 850, U+00B4, which UTF-8 writes as C2 B4.
    EXPECT_EQ(platform::cp850ToUtf8("Can\xEFt alloc memory"), "Can\xC2\xB4t alloc memory");
    EXPECT_EQ(platform::cp850ToUtf8("\x82\xA4\xE1"), "\xC3\xA9\xC3\xB1\xC3\x9F");  // é ñ ß
    EXPECT_EQ(platform::cp850ToUtf8("plain % text\n"), "plain % text\n");
}

TEST(Console, TheCursorFollowsWhatWasPrinted) {
    platform::ScriptedConsole c;
    c.clearScreen();
    c.print("Kalmora Setup by Norva\n\n");
    EXPECT_EQ(c.cursorColumn(), 0);
    EXPECT_EQ(c.cursorRow(), 2);
    c.print("P O R T ? ");
    EXPECT_EQ(c.cursorColumn(), 10);
    c.print(std::string(75, 'x'));  // wraps at column 80
    // 10 + 75 = 85 columns: 70 characters fill the row and 5 go on to row 3.
    EXPECT_EQ(c.cursorColumn(), 5);
    EXPECT_EQ(c.cursorRow(), 3);
    c.setCursor(3, 7);
    EXPECT_EQ(c.cursorColumn(), 3);
    EXPECT_EQ(c.cursorRow(), 7);
    for (int i = 0; i < 40; ++i) c.print("\n");  // the screen scrolls; the cursor stays on it
    // From row 7 forty line feeds would reach row 47; the 25-row screen holds the cursor at row
    // 24.
    EXPECT_EQ(c.cursorRow(), 24);
}

}  // namespace
