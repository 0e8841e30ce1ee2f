#include "scenes1/crystal_balls.h"

namespace scenes1 {

// Not built yet: returns at once.
void crystalBallsScene(gfx::Picture& picture) {
    (void)picture;
}

}  // namespace scenes1
