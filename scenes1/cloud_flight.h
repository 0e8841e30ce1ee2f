// scenes1/cloud_flight.h — Cloud flight: the fractal cloud texture (set-up, in text mode) and the flight through it (run).
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void cloudFlight(int16_t setUp);

}  // namespace scenes1
