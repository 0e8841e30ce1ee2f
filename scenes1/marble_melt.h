// scenes1/marble_melt.h — Marble melt: the marble picture melts into the second one.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void marbleMelt(gfx::Picture& base, gfx::Picture& melt);

}  // namespace scenes1
