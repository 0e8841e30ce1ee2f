// The crystal balls' lens maps and ball painter.
#include "scenes1/crystal_balls_lens.h"

#include "gfx/framebuffer.h"
#include "show/fatal.h"

namespace scenes1 {
namespace {

void loadMap(gfx::Picture& map, const char* name, int16_t index) {
    if (gfx::loadPicture(map, name, index) != 0) show::fatalError(show::MsgFilesCorrupted);
    if (map.width != LensWidth || map.height != LensHeight) show::fatalError(show::MsgFilesCorrupted);
}

// A frame pixel by its 16-bit offset: a ball partly right of the screen reads the next row's
// start, as a segment offset would; every such offset stays inside the frame's block.
uint8_t framePixel(const uint8_t* frame, int32_t row, int32_t column) {
    return frame[uint16_t(row * gfx::ScreenWidth + column)];
}

}  // namespace

void loadLensMaps(LensMaps& maps) {
    loadMap(maps.vertical, "bolacri1.fgd", 18);
    loadMap(maps.horizontal, "bolacri2.fgd", 19);
    loadMap(maps.brightness, "bolacri3.fgd", 20);
}

void rewriteLensMaps(LensMaps& maps) {
    const int count = maps.brightness.width * maps.brightness.height;
    for (int i = 0; i < count; ++i) {
        maps.vertical.pixels[i] = static_cast<uint8_t>((maps.vertical.pixels[i] >> 1) + 0xC0);
        maps.horizontal.pixels[i] = static_cast<uint8_t>((maps.horizontal.pixels[i] >> 1) + 0xC0);
        maps.brightness.pixels[i] = static_cast<uint8_t>(maps.brightness.pixels[i] >> 1);
    }
}

void freeLensMaps(LensMaps& maps) {
    gfx::freePicture(maps.vertical);
    gfx::freePicture(maps.horizontal);
    gfx::freePicture(maps.brightness);
}

void paintBall(const uint8_t* frame, int16_t x, int16_t y, const LensMaps& maps, gfx::Picture& sprite) {
    constexpr int MiddleRow = LensHeight / 2;
    for (int i = 0; i < LensHeight; ++i) {
        const int32_t row = int32_t(y) + i;
        for (int j = 0; j < LensWidth; ++j) {
            const int32_t column = int32_t(x) + j;
            if (column < 0) continue;
            const int at = i * LensWidth + j;
            const uint8_t across = maps.horizontal.pixels[at];
            if (across == LensOutside) {
                sprite.pixels[at] = framePixel(frame, row, column);
                continue;
            }
            const int32_t sourceColumn = column + int8_t(across);
            const int32_t sourceRow = int32_t(y) + MiddleRow + int8_t(maps.vertical.pixels[at]);
            // Compared unsigned: a negative row or column counts as outside the frame.
            const bool inside = uint16_t(sourceRow) < gfx::ScreenHeight && uint16_t(sourceColumn) < gfx::ScreenWidth;
            const uint8_t sampled = inside ? framePixel(frame, sourceRow, sourceColumn) : 0;
            sprite.pixels[at] = static_cast<uint8_t>(sampled + maps.brightness.pixels[at]);
        }
    }
}

}  // namespace scenes1
