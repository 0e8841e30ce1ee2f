#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace platform {

std::vector<uint8_t> displayImage(const Video& video) {
    std::vector<uint8_t> rgb(size_t(ScreenWidth) * ScreenHeight * 3);
    const int rows = video.visibleRows();
    const uint8_t* mem = video.memory();
    const ColourTable& dac = video.colours();
    for (int y = 0; y < ScreenHeight; ++y) {
        const int sourceRow = y * rows / ScreenHeight;
        const uint8_t* src = mem + size_t(sourceRow) * ScreenWidth;
        uint8_t* dst = rgb.data() + size_t(y) * ScreenWidth * 3;
        for (int x = 0; x < ScreenWidth; ++x) {
            const Rgb666 c = dac[src[x]];
            dst[x * 3] = dacTo8Bit(c.r);
            dst[x * 3 + 1] = dacTo8Bit(c.g);
            dst[x * 3 + 2] = dacTo8Bit(c.b);
        }
    }
    return rgb;
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + path;
        return false;
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return fail("cannot create");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("libpng failed");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("cannot write");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + size_t(y) * size_t(width) * size_t(channels));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) return fail("cannot write");
    return true;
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
