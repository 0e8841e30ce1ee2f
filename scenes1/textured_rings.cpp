#include "scenes1/textured_rings.h"

namespace scenes1 {

// Not built yet: returns at once.
void texturedRings(int16_t setUp) {
    (void)setUp;
}

}  // namespace scenes1
