// engine3d/gouraud_fill.h — Gouraud scan converters: polygons whose palette index is interpolated
// between the corners (palettes are laid out in ramps, so interpolated indices shade smoothly).
// Points are (x, y, colour); the last point repeats the first (a triangle has four). Only the low
// byte of a colour is drawn, and a span takes the short way round the 256 wrap. With
// gouraudBlendMode non-zero every pixel becomes (old >> 1) + (new >> 1). Both fill the DrawTarget
// (rows 320 bytes apart) and leave out the polygon's lowest row.
#pragma once

#include <cstdint>

namespace engine3d {

struct GouraudPoint {
    int16_t x = 0, y = 0, colour = 0;
};

// No clipping: all three corners must lie on the screen. `count` is accepted and not used; four
// points are read. In opaque mode a row of zero width still draws one pixel.
void drawGouraudTriangle(int16_t count, const GouraudPoint* points);

// Clipped to 320 x 200; count >= 2 points including the closing repeat. An edge crossing the left
// or right screen edge keeps the colour of its off-screen corner at the clamped end, so the colour
// ramp is compressed into the visible part.
void drawGouraudPolygon(int16_t count, const GouraudPoint* points);

}  // namespace engine3d
