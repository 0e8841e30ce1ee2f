#include "scenes2/skull.h"

namespace scenes2 {

// Not built yet: returns at once.
int16_t skullScene() {
    return 0;
}

}  // namespace scenes2
