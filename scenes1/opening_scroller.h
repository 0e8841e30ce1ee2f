// scenes1/opening_scroller.h — Opening scroller: four picture strips scroll across the screen; the music starts at its step 50.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void openingScroller();

}  // namespace scenes1
