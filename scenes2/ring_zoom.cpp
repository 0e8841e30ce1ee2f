#include "scenes2/ring_zoom.h"

namespace scenes2 {

// Not built yet: returns at once.
int16_t ringZoomScene() {
    return 0;
}

}  // namespace scenes2
