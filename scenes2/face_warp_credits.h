// scenes2/face_warp_credits.h — Face warp credits: the warped face and the credit pictures end the show.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

void faceWarpCreditsScene(gfx::Picture face);

}  // namespace scenes2
