// scenes2/road.h — Road: the textured half-pipe road rushes over the planet picture.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

void roadScene(gfx::Picture& background);

}  // namespace scenes2
