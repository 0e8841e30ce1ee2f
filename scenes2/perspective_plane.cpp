#include "scenes2/perspective_plane.h"

namespace scenes2 {

// Not built yet: returns at once.
void planeScene() {
}

}  // namespace scenes2
