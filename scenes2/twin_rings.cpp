#include "scenes2/twin_rings.h"

namespace scenes2 {

// Not built yet: returns at once.
int16_t twinRingsScene() {
    return 0;
}

}  // namespace scenes2
