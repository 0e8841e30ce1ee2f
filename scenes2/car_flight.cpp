#include "scenes2/car_flight.h"

namespace scenes2 {

// Not built yet: returns at once.
void carFlightScene(gfx::Picture& background) {
    (void)background;
}

}  // namespace scenes2
