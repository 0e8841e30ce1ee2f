#include "scenes1/cloud_flight.h"

namespace scenes1 {

// Not built yet: returns at once.
void cloudFlight(int16_t setUp) {
    (void)setUp;
}

}  // namespace scenes1
