// scenes2/twin_rings.h — Twin rings: the small ring rendered into the large ring's texture.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

int16_t twinRingsScene();

}  // namespace scenes2
