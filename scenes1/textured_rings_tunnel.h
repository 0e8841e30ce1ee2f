// scenes1/textured_rings_tunnel.h — the tunnel of the textured rings: the growth table, the rings'
// start and their flight (one step per frame), and the drawing of the joints between neighbouring
// rings, far to near. Screen values are pixels; the ring centres follow the sine table along the
// shared path counter, swinging wider as the swing shift gets smaller.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/picture.h"
#include "scenes1/textured_rings_state.h"

namespace scenes1 {

inline constexpr int16_t RingRestartDepth = 50;  // a ring passing this depth goes back to the far end

// The rectangle cleared after each frame: min and max of a ring's points (the whole screen before a
// shaded joint has set it).
struct ClearingBox {
    int16_t minX = 0, minY = 0, maxX = 320, maxY = 200;
};

// G[i] = i * i * 27 / (60 - i), kept as 16-bit values.
void fillGrowthTable(std::array<uint16_t, GrowthSteps>& growth);

// Puts the rings at their start: ring r at depth -5 r, every point's centre on the sine path, two
// random spreads per point (horizontal first). Uses the show's random generator and the sine table.
void startRings(TexturedRingsState& state);

// One frame of flight: every point 2 deeper; a point past the restart depth starts again at the far
// end on the next step of the path; points at depth 0 or more spread outward by the growth table.
void moveRings(TexturedRingsState& state);

// Sorts the rings by depth through the depth-sort buffer and draws the joints far to near, each
// from a ring to the ring behind it, only when both are in flight: the joints of the second and
// third farthest rings shaded through the shade table (darkest at the far end), the others with
// the texture's own colours (the low byte of currentColour must be 0). Each shaded joint sets `box`
// to its ring's points.
void drawTunnel(const TexturedRingsState& state, const gfx::Picture& turned, ClearingBox& box);

// Fills the box, clamped to columns 0..319 and rows 0..199, with colour 0.
void clearBehindTunnel(const ClearingBox& box);

}  // namespace scenes1
