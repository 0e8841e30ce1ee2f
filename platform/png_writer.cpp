/*
 * Encodes pixel rows as a PNG in memory through libpng and hands the finished bytes to
 * writeWholeFile, so an encoding failure leaves the target file untouched. Reading takes libpng's
 * simplified interface instead, going from the file straight into an RGB buffer.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <memory>

#include "platform/output_file.h"

namespace platform {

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
    // An error in the libpng calls below jumps back here, so this must come before them; with no
    // jump target libpng would abort the program.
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
        // Rows are packed without padding: at 320 pixels of 3 channels, row 2 starts at byte 1920.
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
    // The size macro depends on the format, so that is set first; 320 x 200 in RGB needs 192000
    // bytes.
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
