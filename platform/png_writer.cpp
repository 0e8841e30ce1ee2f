#include "platform/png_writer.h"

#include <png.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/output_file.h"

namespace platform {

std::vector<uint8_t> displayImage(const Video& video) {
    std::vector<uint8_t> rgb;
    displayImage(video, rgb);
    return rgb;
}

void displayImage(const Video& video, std::vector<uint8_t>& rgb) {
    rgb.resize(size_t(ScreenWidth) * ScreenHeight * 3);
    const int rows = video.visibleRows();
    const uint8_t* mem = video.memory();
    // The colour table once in 8-bit RGB, each entry padded to 4 bytes so that a pixel is one
    // 4-byte store; the next pixel's store overwrites the pad byte.
    std::array<uint32_t, 256> rgbOf;
    const ColourTable& dac = video.colours();
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t bytes[4] = {dacTo8Bit(dac[i].r), dacTo8Bit(dac[i].g), dacTo8Bit(dac[i].b), 0};
        std::memcpy(&rgbOf[i], bytes, 4);
    }
    constexpr size_t RowBytes = size_t(ScreenWidth) * 3;
    int previousSource = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
        const int sourceRow = y * rows / ScreenHeight;
        uint8_t* dst = rgb.data() + size_t(y) * RowBytes;
        if (sourceRow == previousSource) {  // a doubled row: the one above again
            std::memcpy(dst, dst - RowBytes, RowBytes);
            continue;
        }
        previousSource = sourceRow;
        const uint8_t* src = mem + size_t(sourceRow) * ScreenWidth;
        for (int x = 0; x < ScreenWidth - 1; ++x) std::memcpy(dst + x * 3, &rgbOf[src[x]], 4);
        std::memcpy(dst + (ScreenWidth - 1) * 3, &rgbOf[src[ScreenWidth - 1]], 3);  // the row's end: no pad
    }
}

namespace {

// libpng's output goes into memory; the file is written whole afterwards.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void noFlush(png_structp) {}

}  // namespace

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error) {
    const auto libpngFailed = [&] {
        if (error) *error = "cannot write " + path + ": libpng failed";
        return false;
    };
    std::vector<uint8_t> encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return libpngFailed();
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return libpngFailed();
    }
    png_set_write_fn(png, &encoded, appendToBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + size_t(y) * size_t(width) * size_t(channels));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::string reason;
    return writeWholeFile(path, encoded, error ? *error : reason);
}

bool readPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    return true;
}

}  // namespace platform
