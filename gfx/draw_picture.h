// gfx/draw_picture.h — a whole picture placed anywhere on the drawing target, clipped to the
// 320 x 200 window. In part two a non-zero pitch mode writes rows 256 bytes apart (pasting into a
// 256-wide texture); part one ignores it.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace gfx {

void drawPicture(int16_t pitchMode, int16_t x, int16_t y, Picture picture, int16_t setPaletteFlag);

}  // namespace gfx
