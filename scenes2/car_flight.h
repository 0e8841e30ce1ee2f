// scenes2/car_flight.h — Car flight: the Gouraud car flies over the road picture.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

void carFlightScene(gfx::Picture& background);

}  // namespace scenes2
