// scenes1/donuts.h — Donuts: the rings rise and are rendered live into the spinning cube's texture.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void donutsScene(const gfx::Picture& picture);

}  // namespace scenes1
