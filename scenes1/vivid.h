// scenes1/vivid.h — Vivid: the twirling picture in the 160 x 100 low-resolution mode.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

int16_t vividScene();

}  // namespace scenes1
