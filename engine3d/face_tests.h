// engine3d/face_tests.h — the per-face tests both mesh renderers share (internal): whether a face
// touches the screen at all, its winding, and its depth key.
#pragma once

#include <cstdint>

#include "engine3d/fixed_math.h"

namespace engine3d::detail {

// At least one of the four points in a screen column and at least one in a screen row (compared
// unsigned: negative coordinates are off the screen).
template <typename Vertex>
inline bool touchesScreen(const Vertex& p0, const Vertex& p1, const Vertex& p2, const Vertex& p3) {
    const bool column = columnOnScreen(p0.screenX) || columnOnScreen(p1.screenX) || columnOnScreen(p2.screenX) ||
                        columnOnScreen(p3.screenX);
    const bool row = rowOnScreen(p0.screenY) || rowOnScreen(p1.screenY) || rowOnScreen(p2.screenY) ||
                     rowOnScreen(p3.screenY);
    return column && row;
}

// (P0 - P1) x (P2 - P1) on the screen, with 16-bit wrap-around products and difference:
// non-negative for faces wound towards the viewer.
template <typename Vertex>
inline int16_t screenCross(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
    const int16_t ax = cut16(p0.screenX - p1.screenX), ay = cut16(p0.screenY - p1.screenY);
    const int16_t bx = cut16(p2.screenX - p1.screenX), by = cut16(p2.screenY - p1.screenY);
    return cut16(cut16(ax * by) - cut16(ay * bx));
}

// The mean of the four entries' depths (the first vertex counts twice), 32-bit.
template <typename Vertex>
inline int32_t faceDepth(const Vertex& p0, const Vertex& p1, const Vertex& p2, const Vertex& p3) {
    return add32(add32(p0.depth, p1.depth), add32(p2.depth, p3.depth)) >> 2;
}

}  // namespace engine3d::detail
