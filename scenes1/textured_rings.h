// scenes1/textured_rings.h — Textured rings: the tunnel of shaded textured rings (set-up, then run at 30 Hz).
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void texturedRings(int16_t setUp);

}  // namespace scenes1
