#include "gfx/draw_picture.h"

#include <algorithm>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "show/program.h"

namespace gfx {

void drawPicture(int16_t pitchMode, int16_t x, int16_t y, Picture picture, int16_t setPaletteFlag) {
    // The palette goes first, even when nothing of the picture is visible.
    if (setPaletteFlag != 0) setPalette(picture.palette);

    const int32_t width = picture.width;
    int32_t skip = 0;
    if (x < 0) {
        skip = -int32_t(x);
        if (width + x <= 0) return;
    }
    if (x >= ScreenWidth) return;
    // Rows end at the screen's right edge wherever the picture starts: a picture wider than the
    // screen at a negative x would otherwise run on into the next rows and past the target.
    const int32_t visible = std::min<int32_t>(width, ScreenWidth - x);
    const int32_t count = visible - skip;
    if (count <= 0) return;
    const int32_t firstColumn = std::max<int32_t>(x, 0);

    const int32_t pitch = (show::isPartTwo() && pitchMode != 0) ? 256 : ScreenWidth;
    int32_t sourceRow = y < 0 ? -int32_t(y) : 0;
    int32_t destRow = y < 0 ? 0 : y;
    const int32_t endRow = std::min<int32_t>(int32_t(y) + picture.height, ScreenHeight);
    uint8_t* target = show::program().DrawTarget;
    for (; destRow < endRow; ++destRow, ++sourceRow) {
        copyBytes(target + destRow * pitch + firstColumn, picture.pixels + sourceRow * width + skip,
                  static_cast<uint16_t>(count));
    }
}

}  // namespace gfx
