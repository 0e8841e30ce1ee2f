// scenes1/helicopter_flight.h — Helicopter flight: the helicopter with its turning rotor over its picture.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void helicopterScene(gfx::Picture& picture);

}  // namespace scenes1
