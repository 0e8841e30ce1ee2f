// scenes2/ring_zoom.h — Ring zoom: the low-resolution ring zoom at 30 Hz.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

int16_t ringZoomScene();

}  // namespace scenes2
