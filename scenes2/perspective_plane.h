// scenes2/perspective_plane.h — Perspective plane: the row-wise perspective plane in four phases.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

void planeScene();

}  // namespace scenes2
