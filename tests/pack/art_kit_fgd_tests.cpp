/*
 * Pins down a run-length picture format from both sides: hand-written byte streams fix what
 * decoding and checking accept, and small pictures fix the exact codes the encoder picks. Encoding
 * and decoding are then joined in round trips. The remaining tests cover fitting a picture to an
 * exact byte count, first by padding, then by simplifying pixels, and last by asking a renderer
 * for coarser levels. Pictures come from small helpers with fixed seeds, so every run sees the
 * same data.
 */
#include "tools/pack/art/fgd_encoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/pack/art/noise.h"
#include "tools/pack/art/palette.h"

namespace {

using pack::Bytes;
using pack::art::Image;

// Builds the 772 bytes before the stream: a black palette of 768, then width and height with the
// low byte first.
Bytes withHeader(uint16_t w, uint16_t h, std::initializer_list<uint8_t> stream) {
    Bytes b(768, 0);
    b.push_back(uint8_t(w));
    b.push_back(uint8_t(w >> 8));
    b.push_back(uint8_t(h));
    b.push_back(uint8_t(h >> 8));
    b.insert(b.end(), stream);
    return b;
}

Image greyImage(uint16_t w, uint16_t h) {
    Image img(w, h);
    for (int i = 0; i < 256; ++i) img.setColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    return img;
}

// Random indices hardly ever form runs, which makes this close to the worst case for the encoder.
// The seed fixes the picture.
Image noisyImage(uint16_t w, uint16_t h, uint32_t seed) {
    Image img = greyImage(w, h);
    pack::art::Random rng(seed);
    for (uint8_t& p : img.pixels) p = uint8_t(rng.below(256));
    return img;
}

TEST(FgdDecoder, HandMadeStreams) {
    struct Case {
        const char* what;
        uint16_t w, h;
        std::initializer_list<uint8_t> stream;
        std::vector<uint8_t> pixels;
    };
    // A byte from C0h up holds a run length in its low six bits and is followed by the value; a
    // lower byte is one pixel. In the first case C4h 07h gives four sevens, two ending the first
    // row and two starting the second.
    const Case cases[] = {
        {"a run continues across the row end", 3, 2, {0x01, 0xC4, 0x07, 0x02}, {1, 7, 7, 7, 7, 2}},
        {"a zero-length run yields nothing", 2, 1, {0xC0, 0x55, 0x09, 0xC0, 0xFF, 0x0A}, {9, 10}},
        {"literal BFh is one pixel", 1, 1, {0xBF}, {0xBF}},
        {"C1h FFh is one pixel of FFh", 2, 1, {0xC1, 0xFF, 0x00}, {0xFF, 0x00}},
        {"run of 63", 63, 1, {0xFF, 0x03}, std::vector<uint8_t>(63, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = withHeader(c.w, c.h, c.stream);
        EXPECT_EQ(pack::art::checkFgd(bytes, c.w, c.h), std::nullopt);
        EXPECT_EQ(pack::art::decodeFgd(bytes).pixels, c.pixels);
    }
}

TEST(FgdDecoder, CheckNamesWhatIsWrong) {
    struct Case {
        const char* what;
        Bytes bytes;
        int width, height;     // expected dimensions, -1 = any
        const char* expected;  // a part of the message
    };
    // Trailing zero-length runs count as leftover bytes even though they add no pixels, so a
    // stream has to end with the code that fills the last pixel.
    const Case cases[] = {
        {"bytes after the last pixel", withHeader(2, 1, {0x01, 0x02, 0x03}), -1, -1, "1 bytes follow"},
        {"zero runs after the last pixel", withHeader(1, 1, {0x01, 0xC0, 0x00}), -1, -1, "2 bytes follow"},
        {"stream too short", withHeader(4, 1, {0xC2, 0x01}), -1, -1, "ends before"},
        {"run past the last pixel", withHeader(2, 1, {0xC3, 0x01}), -1, -1, "past the last pixel"},
        {"header cut", Bytes(700, 0), -1, -1, "header"},
        {"wrong dimensions", withHeader(2, 2, {0xC4, 0x00}), 3, 2, "expected 3 x 2"},
        {"too many pixels (never decoded)", withHeader(0xFFFF, 0xFFFF, {0xC4, 0x00}), -1, -1, "more than 65536 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = pack::art::checkFgd(c.bytes, c.width, c.height);
        // The message is dereferenced next, so the test has to stop here if there is none.
        ASSERT_TRUE(message.has_value());
        EXPECT_NE(message->find(c.expected), std::string::npos) << *message;
    }
}

TEST(FgdEncoder, ShortestCodes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> stream;
    };
    // A run costs two bytes, so it pays from three equal values on. Values from C0h up would read
    // as run codes and need a run even when single. Of 64 sevens, 63 fill the longest run and the
    // last costs one byte as a literal.
    const Case cases[] = {
        {"single values below C0h are literals", {0x10, 0xBF, 0x00}, {0x10, 0xBF, 0x00}},
        {"values from C0h are runs of one", {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
        {"two equal values as literals", {5, 5}, {5, 5}},
        {"three equal values as a run", {5, 5, 5}, {0xC3, 5}},
        {"64 equal values: a run of 63 and a literal", std::vector<uint8_t>(64, 7), {0xFF, 7, 7}},
        {"66 values from C0h: two runs", std::vector<uint8_t>(66, 0xE0), {0xFF, 0xE0, 0xC3, 0xE0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img(uint16_t(c.pixels.size()), 1);
        img.pixels = c.pixels;
        const Bytes bytes = pack::art::encodeFgd(img);
        // The stream starts at 772, after the palette and the four size bytes.
        EXPECT_EQ(Bytes(bytes.begin() + 772, bytes.end()), c.stream);
        EXPECT_EQ(pack::art::encodedFgdSize(img), bytes.size());
    }
}

TEST(FgdEncoder, RoundTripsWithRunsAcrossRows) {
    Image img = greyImage(7, 5);
    // The first 14 pixels are equal and the rest change every fourth pixel, from 14 / 4 = 3 up to
    // 34 / 4 = 8, so later runs cross row ends too.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) img.at(x, y) = uint8_t(y < 2 ? 0xD0 : (x + y * 7) / 4);
    // One colour that is not grey shows that the three channels keep their order.
    img.setColour(3, 1, 2, 3);
    const Bytes bytes = pack::art::encodeFgd(img);
    // The 14 pixels of the first two rows are one run crossing the row end.
    EXPECT_EQ(bytes[772], 0xC0 | 14);
    const Image back = pack::art::decodeFgd(bytes);
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_EQ(back.palette, img.palette);
    const Image noisy = noisyImage(256, 256, 77);
    EXPECT_EQ(pack::art::decodeFgd(pack::art::encodeFgd(noisy)).pixels, noisy.pixels);
}

TEST(FgdFit, PadsToEveryExactSize) {
    Image img = greyImage(16, 4);
    // Twenty equal values followed by changing ones give the encoder both runs and literals to
    // work with.
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t(i < 20 ? 3 : (i * 37) & 0xFF);
    const size_t minimal = pack::art::encodedFgdSize(img);
    // Two hundred sizes in a row cover odd and even amounts of padding, and none of them may
    // change a pixel.
    for (size_t size = minimal; size < minimal + 200; ++size) {
        SCOPED_TRACE(size);
        const Bytes bytes = pack::art::fitFgd(img, size, "test");
        ASSERT_EQ(bytes.size(), size);
        ASSERT_EQ(pack::art::checkFgd(bytes, 16, 4), std::nullopt);
        ASSERT_EQ(pack::art::decodeFgd(bytes).pixels, img.pixels);
    }
}

TEST(FgdFit, OddPaddingNeedsAValueBelowC0h) {
    Image img(70, 1);
    std::fill(img.pixels.begin(), img.pixels.end(), uint8_t(0xF0));  // 772 + 2 runs = 776 bytes
    // A zero-length run adds two bytes and no pixels, so the four extra bytes can be two of them.
    EXPECT_EQ(pack::art::fitFgd(img, 780, "runs").size(), 780u);
    // Both runs hold a value from C0h up, so splitting one adds two bytes again. One odd byte
    // cannot be made up.
    EXPECT_THROW(pack::art::fitFgd(img, 777, "runs"), std::runtime_error);
    img.pixels[69] = 0x10;  // 63-run, 6-run, a literal: 777 bytes
    EXPECT_EQ(pack::art::encodedFgdSize(img), 777u);
    img.pixels[69] = 0xF0;
    img.pixels[0] = 0x10;
    img.pixels[1] = 0x10;
    img.pixels[2] = 0x10;  // no literal left, but a run below C0h can be split: 778 bytes
    ASSERT_EQ(pack::art::encodedFgdSize(img), 778u);
    // The three 10h pixels take two bytes as a run and three as literals, which gives the one
    // extra byte.
    const Bytes bytes = pack::art::fitFgd(img, 779, "runs");
    EXPECT_EQ(pack::art::checkFgd(bytes), std::nullopt);
    EXPECT_EQ(pack::art::decodeFgd(bytes).pixels, img.pixels);
}

TEST(FgdFit, SimplifiesANoisyPictureToTheExactSize) {
    const Image noisy = noisyImage(256, 256, 5);
    ASSERT_GT(pack::art::encodedFgdSize(noisy), 60000u);
    for (size_t size : {size_t{30000}, size_t{9507}, size_t{3332}}) {
        SCOPED_TRACE(size);
        // These sizes are far below the lossless one, so pixels have to change. Only the length
        // and a valid stream are checked, not the content.
        const Bytes bytes = pack::art::fitFgd(noisy, size, "noise");
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(pack::art::checkFgd(bytes, 256, 256), std::nullopt);
    }
}

TEST(FgdFit, UsesTheFirstDetailLevelThatFits) {
    int asked = 0;
    const pack::art::PictureRenderer render = [&](int detail) -> std::optional<Image> {
        asked = detail;
        if (detail > 5) return std::nullopt;
        Image img = noisyImage(64, 64, 9);
        // Each level quantises harder: runs grow.
        const int step = 1 << (detail * 2);
        for (uint8_t& p : img.pixels) p = uint8_t((p / step) * step);
        if (detail >= 3) std::fill(img.pixels.begin(), img.pixels.end(), uint8_t(0));
        return img;
    };
    int level = -1;
    const Bytes bytes = pack::art::fitFgd(render, 2000, "levels", &level);
    EXPECT_EQ(level, 3);
    EXPECT_LE(asked, 5);
    EXPECT_EQ(bytes.size(), 2000u);
    EXPECT_EQ(pack::art::decodeFgd(bytes).pixels, std::vector<uint8_t>(64 * 64, 0));
}

TEST(FgdFit, SearchesTheLevelsRatherThanWalkingThem) {
    // Level n paints 40 - n alternating pixels (1, 2, ...) and zeros after them; level 41 is none.
    int painted = 0;
    const pack::art::PictureRenderer render = [&](int detail) -> std::optional<Image> {
        if (detail > 40) return std::nullopt;
        ++painted;
        Image image(60, 1);
        // Alternating 1 and 2 cannot form runs and cost a byte each, while the zeros after them
        // always fit one run. Each level is therefore exactly one byte shorter than the one
        // before.
        for (int x = 0; x < 40 - detail; ++x) image.pixels[size_t(x)] = uint8_t(1 + (x & 1));
        return image;
    };
    for (const int alternating : {40, 23, 5, 0}) {
        SCOPED_TRACE(alternating);
        // For 23 alternating pixels the size is 772 + 23 + 2 = 797, which level 17 meets exactly
        // and level 16 misses by one byte.
        const size_t size = pack::art::FgdHeaderSize + size_t(alternating) + 2;  // the pixels, then one run
        int level = -1;
        painted = 0;
        const Bytes bytes = pack::art::fitFgd(render, size, "test", &level);
        EXPECT_EQ(level, 40 - alternating);
        EXPECT_EQ(bytes.size(), size);
        // Going through the levels one by one would paint 41 pictures to reach level 40; fourteen
        // leaves room only for a search that skips levels.
        EXPECT_LE(painted, 14);
    }
}

TEST(FgdFit, FailsLoudlyNamingThePicture) {
    const Image noisy = noisyImage(256, 256, 3);
    try {
        pack::art::fitFgd(noisy, 2000, "nubes.fgd");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nubes.fgd"), std::string::npos) << e.what();
    }
    // A renderer without even a level 0 has to end in an exception, not in an empty picture.
    const pack::art::PictureRenderer none = [](int) -> std::optional<Image> { return std::nullopt; };
    EXPECT_THROW(pack::art::fitFgd(none, 5000, "empty"), std::runtime_error);
}

TEST(FgdFit, DataMapsUnderAPlainPaletteKeepTheirValues) {
    // All-black palette: merging by colour would flatten the map to one value.
    Image img(64, 54);
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 64; ++x) img.at(x, y) = uint8_t(2 * (x / 2 + 32));
    // Values come in pairs, 64 64 66 66 up to 126 126, and all show as black. With a tolerance of
    // 0 only equal indices may merge, so the map comes back unchanged.
    const Image flat = pack::art::flattenRuns(img, 0);
    EXPECT_EQ(flat.pixels, img.pixels);
}

}  // namespace
