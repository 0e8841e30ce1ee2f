/*
 * Writes 8-bit PNG files through libpng in palette, grey or RGB form. The three public functions
 * only choose the colour type and channel count; writePng does the work for all of them. It writes
 * to a temporary file and renames it at the end, so a failed write leaves any earlier file at the
 * path as it was.
 */
#include "tools/pack/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace pack {
namespace {

void writePng(const std::string& path, int width, int height, int colourType, int channels,
              std::span<const uint8_t> data, const std::array<uint8_t, 768>* palette) {
    // Checked before any file is opened, since the row loop reads data by offset without further
    // checks. A 320 x 200 RGB picture needs exactly 192000 bytes.
    if (width <= 0 || height <= 0 || data.size() != size_t(width) * size_t(height) * size_t(channels))
        throw std::runtime_error("PNG " + path + ": pixel data does not match " + std::to_string(width) + " x " +
                                 std::to_string(height));
    // The process id keeps two processes writing the same path from sharing a temporary file, and
    // staying in the same directory lets the rename replace the target in one step.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::vector<png_color> colours;  // before setjmp: nothing with a destructor is made after it
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back here with a nonzero value, so this branch cleans
    // up after those as well as after failed creation. The null tests come first because setjmp
    // needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        for (int i = 0; i < 256; ++i)
            colours.push_back({(*palette)[size_t(i) * 3], (*palette)[size_t(i) * 3 + 1], (*palette)[size_t(i) * 3 + 2]});
        png_set_PLTE(png, info, colours.data(), 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(data.data() + size_t(y) * size_t(width) * size_t(channels)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a full disk can first show up here.
    if (std::fclose(f) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + ec.message());
    }
}

}  // namespace

void writePalettePng(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                     const std::array<uint8_t, 768>& palette) {
    writePng(path, width, height, PNG_COLOR_TYPE_PALETTE, 1, pixels, &palette);
}

void writeGreyPng(const std::string& path, int width, int height, std::span<const uint8_t> pixels) {
    writePng(path, width, height, PNG_COLOR_TYPE_GRAY, 1, pixels, nullptr);
}

void writeRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb) {
    writePng(path, width, height, PNG_COLOR_TYPE_RGB, 3, rgb, nullptr);
}

}  // namespace pack
