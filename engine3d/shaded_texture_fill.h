// engine3d/shaded_texture_fill.h — a clipped polygon whose texture coordinates and shade level are
// all interpolated across it: every pixel is ShadeTable[shade][texel] with the shade varying
// smoothly between the corners (used to fade far bands into the distance). The texture is read as
// 256 x 256 texels with a 256-byte pitch, wrapping; shade, column and row use their low 8 bits.
// Unlike the Gouraud filler, the lowest row is drawn.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace engine3d {

struct ShadedTexPoint {
    int16_t x = 0, y = 0, shade = 0, column = 0, row = 0;
};

// count >= 2 points, the last repeating the first. Ends the program with "Internal error" without a
// shade table or a texture.
void drawShadedTexturedPolygon(int16_t count, const ShadedTexPoint* points, const gfx::Picture* texture);

}  // namespace engine3d
