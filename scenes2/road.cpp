#include "scenes2/road.h"

namespace scenes2 {

// Not built yet: returns at once.
void roadScene(gfx::Picture& background) {
    (void)background;
}

}  // namespace scenes2
