// scenes1/crystal_balls.h — Crystal balls: four glass balls bounce across the title picture from
// left to right, each a 64 x 54 sprite rebuilt every step from the frame behind it through a lens
// (so a later ball can show an earlier one). Balls are thrown in again from the left until 550
// ticks have passed; the frame loop runs 700 ticks, or to music order 22 with sound, and the
// column wipe darkens the screen to black. The scene sets no palette (it keeps the man scene's).
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void crystalBallsScene(gfx::Picture& picture);

}  // namespace scenes1
