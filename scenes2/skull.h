// scenes2/skull.h — Skull: the skull with its pasted texture corners and the white flash.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

int16_t skullScene();

}  // namespace scenes2
