// scenes1/crystal_balls.h — Crystal balls: lens balls bounce over the title picture; the closing column wipe.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void crystalBallsScene(gfx::Picture& picture);

}  // namespace scenes1
