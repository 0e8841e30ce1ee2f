#include "scenes2/woman.h"

namespace scenes2 {

// Not built yet: returns at once.
int16_t womanScene() {
    return 0;
}

}  // namespace scenes2
