// F12's pictures and the window's size: the 320 x 200 picture as it is and a 4:3 one with every
// pixel 5 x 6; a --scale larger than the desktop is brought down to what fits.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "platform/screenshot.h"
#include "tests/support/test_program.h"

namespace {

TEST(Screenshot, WritesThePictureAndItsFourByThreeEnlargement) {
    std::vector<uint8_t> rgb(size_t(320) * 200 * 3);
    // A row is 960 bytes, and 960 * 7 is 64 modulo 256, so without i / 960 the rows would repeat
    // every four; with it a byte differs by 65 from the one above.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 960);  // every pixel its own
    const std::string base = testing_support::makeTempDirectory() + "/shot";
    ASSERT_EQ(platform::writeScreenshots(base, rgb), "");
    int w = 0, h = 0;
    std::vector<uint8_t> small, large;
    ASSERT_TRUE(platform::readPngRgb(base + ".png", w, h, small));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(small, rgb);
    ASSERT_TRUE(platform::readPngRgb(base + "-4x3.png", w, h, large));
    // The loops below index with a stride of 1600, so a wrong size has to end the test here.
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 1200);
    EXPECT_EQ(w * 3, h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division takes a whole 5 x 6 block back to one source pixel: x 7, y 13 gives
            // column 1, row 2, byte 1923.
            const size_t from = (size_t(y / 6) * 320 + size_t(x / 5)) * 3, to = (size_t(y) * 1600 + size_t(x)) * 3;
            ASSERT_TRUE(large[to] == rgb[from] && large[to + 1] == rgb[from + 1] && large[to + 2] == rgb[from + 2])
                << x << "," << y;
        }
    }
}

TEST(Screenshot, NamesCarryTheLocalTime) {
    // Time 0 falls in 1969 or 1970 depending on the time zone, so only the century is compared.
    EXPECT_EQ(platform::screenshotBaseName(0).rfind("kalmora-19", 0), 0u);
    EXPECT_EQ(platform::screenshotBaseName(0).size(), std::string("kalmora-YYYYmmdd-HHMMSS").size());
}

TEST(WindowScale, IsWhatWasAskedUnlessItDoesNotFit) {
    struct Case {
        int requested, desktopW, desktopH, expected;
    };
    // A request of 0 gives 3 where 16 gives 4; 1 is the least, even on a desktop narrower than
    // 320.
    const Case cases[] = {
        {0, 1920, 1080, 3}, {0, 1024, 768, 2}, {0, 640, 480, 1}, {2, 1920, 1080, 2}, {16, 1920, 1080, 4},
        {16, 3840, 2160, 8}, {5, 1280, 1024, 3}, {16, 300, 200, 1}, {1, 300, 200, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::fittingWindowScale(c.requested, c.desktopW, c.desktopH), c.expected)
            << c.requested << " on " << c.desktopW << " x " << c.desktopH;
    }
}

}  // namespace
