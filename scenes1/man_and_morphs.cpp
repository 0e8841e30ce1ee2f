#include "scenes1/man_and_morphs.h"

namespace scenes1 {

// Not built yet: returns at once.
void manScene(gfx::Picture& picture) {
    (void)picture;
}

}  // namespace scenes1
