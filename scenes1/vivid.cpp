#include "scenes1/vivid.h"

namespace scenes1 {

// Not built yet: returns at once.
int16_t vividScene() {
    return 0;
}

}  // namespace scenes1
