// scenes2/woman.h — Woman: the environment-mapped woman follows her path with two textures.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

int16_t womanScene();

}  // namespace scenes2
