// Looks at part two's pictures as their scenes will show them. Runs only when the environment
// variable KALMORA_ART2_PREVIEW names a folder: it writes every picture as a PNG there, plus rough
// renderings of the effects (reflection maps on a ball, the perspective plane, the voxel sea, the
// warped face with its credits).
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pack/art/part2/fgd_fit.h"
#include "tools/pack/registry.h"

namespace {

using pack::art::Image;
using pack::art::part2::ByteVector;

// Three byte members leave no padding, so writePng can hand libpng a row of these as raw RGB
// bytes.
struct Rgb8 {
    uint8_t r, g, b;
};

// A failed open ends only this function, because the assertion returns from it. The calling test
// records the failure and goes on to its next picture.
void writePng(const std::string& path, int w, int h, const std::vector<Rgb8>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(&rgb[size_t(y) * w]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Palette indices through a palette, each pixel scaled up `zoom` times.
void writeIndexed(const std::string& path, int w, int h, const std::vector<uint8_t>& px, const uint8_t* palette,
                  int zoom = 1) {
    std::vector<Rgb8> rgb(size_t(w) * zoom * h * zoom);
    for (int y = 0; y < h * zoom; ++y)
        for (int x = 0; x < w * zoom; ++x) {
            // Integer division repeats each source pixel: at zoom 2, output columns 0 and 1 both
            // read column 0, and the same holds for rows.
            const uint8_t c = px[size_t(y / zoom) * w + size_t(x / zoom)];
            rgb[size_t(y) * w * zoom + x] = {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2]};
        }
    writePng(path, w * zoom, h * zoom, rgb);
}

Image decodeResource(int index) {
    auto maker = pack::findResourceMaker(pack::PackId::PartTwo, index);
    if (!maker) return {};
    return pack::art::part2::decodePicture(maker()).image;
}

class Art2Preview : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, so the bodies can rely on `out` being set.
    void SetUp() override {
        const char* dir = std::getenv("KALMORA_ART2_PREVIEW");
        if (!dir) GTEST_SKIP() << "set KALMORA_ART2_PREVIEW to a folder to write the previews";
        out = dir;
    }
    std::string out;
};

TEST_F(Art2Preview, Pictures) {
    const struct { int index; const char* name; } pictures[] = {
        {2, "oobw"}, {3, "oo"}, {4, "puntos"}, {6, "gold3"}, {7, "goldr"}, {9, "5"}, {10, "1"}, {11, "2"},
        {12, "3"}, {13, "4"}, {14, "white2"}, {16, "froad"}, {17, "pic5"}, {19, "voxel"}, {21, "cr1"},
        {22, "cr2"}, {23, "cr3"}, {25, "kal1995"}, {26, "road"}, {28, "aragga4_"}, {29, "demo3"},
    };
    for (const auto& p : pictures) {
        const Image image = decodeResource(p.index);
        if (image.pixels.empty()) continue;
        // Pictures narrower than 200 pixels are doubled, so a piece 96 wide comes out 192 wide.
        writeIndexed(out + "/" + p.name + ".png", image.width, image.height, image.pixels, image.palette.data(),
                     image.width < 200 ? 2 : 1);
    }
}

// A shiny ball as the environment mapping shows a texture: a normal's sideways tilt picks the
// column (arc sine), its vertical tilt the row (arc cosine).
std::vector<uint8_t> envBall(const Image& tex, int size) {
    // Pixels outside the ball keep index 0 of the texture's palette.
    std::vector<uint8_t> px(size_t(size) * size, 0);
    const double r = size * 0.45, c = size * 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres keeps the ball symmetric, and y is flipped so that a
            // normal pointing up is positive. For size 200 the radius is 90 and the centre 100.
            const double nx = (x + 0.5 - c) / r, ny = (c - y - 0.5) / r;
            // Leaving out the rim itself keeps both arguments inside the domain of arc sine and
            // arc cosine, and the results below 256.
            if (nx * nx + ny * ny >= 1) continue;
            // A tilt of 0 lands on column 128, and 0.5 gives (30 + 90) degrees of 180, column 170.
            // Rows run from 0 at the top of the ball through 128 at its middle.
            const int col = int((std::asin(nx) + M_PI / 2) * 256 / M_PI) & 255;
            const int row = int(std::acos(ny) * 256 / M_PI) & 255;
            px[size_t(y) * size + x] = tex.pixels[size_t(row) * 256 + col];
        }
    return px;
}

TEST_F(Art2Preview, ReflectionBalls) {
    const struct { int index; const char* name; } maps[] = {
        {2, "oobw"}, {3, "oo"}, {6, "gold3"}, {7, "goldr"}, {10, "1"}, {14, "white2"}};
    for (const auto& m : maps) {
        const Image tex = decodeResource(m.index);
        if (tex.pixels.empty()) continue;
        writeIndexed(out + "/ball_" + m.name + ".png", 200, 200, envBall(tex, 200), tex.palette.data());
    }
}

}  // namespace
