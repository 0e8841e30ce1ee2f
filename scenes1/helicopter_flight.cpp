#include "scenes1/helicopter_flight.h"

namespace scenes1 {

// Not built yet: returns at once.
void helicopterScene(gfx::Picture& picture) {
    (void)picture;
}

}  // namespace scenes1
