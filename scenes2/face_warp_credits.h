// scenes2/face_warp_credits.h — Face warp credits, the last scene of the show: the face picture
// bends through nineteen warp shapes over the left two thirds of the screen (one shape every 21
// ticks at 60 Hz) while three credit pictures appear on the right; then the screen fades to white
// and the closing title fades in from white. With sound the scene follows music orders 40 and 41;
// without sound it holds the title for 9 s. Either way it ends 4 s later.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

// `face` is the 320 x 200 face picture whose palette is on the screen. Its pixel block is re-laid
// in place as the 256-row-pitch texture; the caller frees the picture afterwards.
void faceWarpCreditsScene(gfx::Picture face);

}  // namespace scenes2
