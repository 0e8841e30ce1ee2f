// scenes1/vivid.h — Vivid: the picture "vivid735.fgd" twirled at 160 x 100 in the 100-row mode.
// Every distance from the middle of the screen has its own view record, so the middle turns faster
// than the rim while the scale breathes. Time counts in half ticks (30 per second). It fades in
// from black, runs to half tick 540 or music order 8, fades out and leaves a black screen with the
// standard 200-row display.
#pragma once

#include <cstdint>

#include "gfx/picture.h"
#include "scenes1/view_mapper.h"

namespace scenes1 {

int16_t vividScene();

// The view records of half tick t (base angle c = -2t, twist d = t) sampled into rows 0..99 of
// `frame`: record i is the square of side z = (i - 100)^2 / (5 (sin((c - 90) / 90) + 4)), mirrored
// vertically, turned by c + d i / 100 degrees about the texture point (centreX, centreY).
void renderVividFrame(ViewRecord* records, const DistanceTable& table, const gfx::Picture& texture, uint8_t* frame,
                      int32_t c, int32_t d, int16_t centreX, int16_t centreY);

}  // namespace scenes1
