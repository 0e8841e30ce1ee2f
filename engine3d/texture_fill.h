// engine3d/texture_fill.h — affine texture-mapped scan converters.
//
// Screen points are (y, x); a texture coordinate (row, column) goes with each point, and only the
// low 8 bits of each address the texture: its pixel block is read as 256 x 256 texels with a
// 256-byte pitch, wrapping in both directions, whatever the picture's own size. A span always takes
// the short way across the wrap. The low byte of currentColour is the shade level: 0 draws texels as
// they are, s draws ShadeTable[s][texel]. With pitch256Mode set and shade level 0, rows are 256
// bytes apart (rendering into a texture); otherwise 320.
#pragma once

#include <cstdint>

#include "engine3d/engine3d_vars.h"
#include "gfx/picture.h"

namespace engine3d {

struct ScreenPoint {
    int16_t y = 0, x = 0;
};

// Allocates the texture edge table (the out-of-memory message when it cannot) and clears
// pitch256Mode; freeTextureEdgeTable releases it.
void initTextureEdgeTable();
void freeTextureEdgeTable();

// Clipped to 320 x 200; count >= 2 points including the closing repeat. Draws rows ymin .. ymax
// inclusive. Ends the program with "Internal error" without a texture edge table, a texture, or
// (for a non-zero shade level) a shade table.
void drawTexturedPolygon(int16_t count, const ScreenPoint* points, const TexCoord* texCoords,
                         const gfx::Picture* texture);

// No clipping: all three corners must lie on the screen. `count` is accepted and not used; four
// points and four coordinates are read (the fourth coordinate is the closing entry's own). The
// lowest row is not drawn.
void drawTexturedTriangle(int16_t count, const ScreenPoint* points, const TexCoord* texCoords,
                          const gfx::Picture* texture);

}  // namespace engine3d
