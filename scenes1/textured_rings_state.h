// scenes1/textured_rings_state.h — what the textured rings keep from their set-up (before the
// helicopter) to their run (after it): the texture, the growth table and the ten rings of sixteen
// points. It lives in the program record, so each program starts with the swing shift at 4 and
// nothing else set up.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

inline constexpr int RingCount = 10;
inline constexpr int RingPointCount = 16;
inline constexpr int GrowthSteps = 60;

// One point of a ring; all screen values in pixels, angles as their 8.8 sine and cosine.
struct RingPoint {
    int16_t sinA = 0, cosA = 0;  // sine and cosine of the point's angle around the ring
    int16_t x0 = 0, y0 = 0;      // centre of the ring as this point saw it at its (re)start
    int16_t x = 0, y = 0;        // screen position now
    int16_t z = 0;               // depth counter: 0 at the far end, +2 per frame, restarts past 50
    int16_t rx = 0, ry = 0;      // horizontal and vertical spread divisors
};

using Ring = std::array<RingPoint, RingPointCount>;

struct TexturedRingsState {
    gfx::Picture texture;                           // "textu3.fgd", from set-up to the end of the run
    std::array<uint16_t, GrowthSteps> growth{};     // outward growth by depth, faster near the viewer
    std::array<Ring, RingCount> rings{};
    uint16_t pathCounter = 0;                       // one step per (re)started point along the sine path
    int16_t swingShift = 4;                         // how far the ring centres swing: smaller = wider
};

}  // namespace scenes1
