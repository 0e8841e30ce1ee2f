#include "scenes2/face_warp_credits.h"

namespace scenes2 {

// Not built yet: returns at once.
void faceWarpCreditsScene(gfx::Picture face) {
    (void)face;
}

}  // namespace scenes2
