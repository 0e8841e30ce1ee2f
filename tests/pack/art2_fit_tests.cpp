// The exact-size encoder and the fitting search of part two's pictures, checked against the art
// kit's independent decoder.
#include "tools/pack/art/part2/fgd_fit.h"

#include <gtest/gtest.h>

#include "tools/pack/art/fgd_encoder.h"

namespace {

using pack::art::Image;
using namespace pack::art::part2;

Image picture(uint16_t w, uint16_t h, std::initializer_list<uint8_t> pixels) {
    Image image(w, h);
    image.pixels.assign(pixels);
    return image;
}

TEST(Art2Fit, PadsToEveryReachableSizeAndEndsAfterTheLastRun) {
    struct Case {
        const char* what;
        Image image;
        size_t minimal;  // bytes of the shortest encoding, header included
    };
    const Case cases[] = {
        {"literals and a long run", picture(4, 2, {1, 2, 3, 3, 3, 3, 3, 9}), 772 + 5},
        {"values above BFh only", picture(3, 1, {0xC5, 0xFF, 0xFF}), 772 + 4},
        {"one run over 63", picture(70, 1, std::initializer_list<uint8_t>{}), 772 + 4},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        if (c.image.pixels.empty()) c.image.pixels.assign(70, 7);
        EXPECT_EQ(772 + encodeRuns(c.image.pixels).size(), c.minimal);
        EXPECT_FALSE(encodePictureToSize(c.image, c.minimal - 1));
        for (size_t size = c.minimal; size < c.minimal + 9; ++size) {
            const auto bytes = encodePictureToSize(c.image, size);
            const bool onlyHighValues = c.image.pixels[0] >= 0xC0;
            if (onlyHighValues && (size - c.minimal) % 2 == 1) {
                EXPECT_FALSE(bytes) << size;  // no byte can be added alone
                continue;
            }
            ASSERT_TRUE(bytes) << size;
            EXPECT_EQ(bytes->size(), size);
            EXPECT_EQ(pack::art::checkFgd(*bytes, c.image.width, c.image.height), std::nullopt) << size;
            EXPECT_EQ(pack::art::decodeFgd(*bytes).pixels, c.image.pixels) << size;
            const DecodedPicture own = decodePicture(*bytes);
            EXPECT_TRUE(own.complete);
            EXPECT_EQ(own.bytesRead, size);
        }
    }
}

TEST(Art2Fit, SearchFindsTheRichestLevelThatFits) {
    // Level n paints 40 - n alternating pixels (1, 2, ...) and zeros after them; level 41 is none.
    int painted = 0;
    const pack::art::PictureRenderer render = [&](int level) -> std::optional<Image> {
        if (level > 40) return std::nullopt;
        ++painted;
        Image image(60, 1);
        for (int x = 0; x < 40 - level; ++x) image.pixels[size_t(x)] = uint8_t(1 + (x & 1));
        return image;
    };
    for (const int alternating : {40, 23, 5, 0}) {
        SCOPED_TRACE(alternating);
        const size_t size = 772 + size_t(alternating) + 2;  // the alternating pixels, then one run
        int level = -1;
        painted = 0;
        const ByteVector bytes = fitPicture(render, size, "test", &level);
        EXPECT_EQ(level, 40 - alternating);
        EXPECT_EQ(bytes.size(), size);
        EXPECT_LE(painted, 14);  // a search, not a walk through every level
    }
}

}  // namespace
