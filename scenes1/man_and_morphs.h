// scenes1/man_and_morphs.h — Man and morphs: three Gouraud-lit sequences over the title picture.
// The translucent man tumbles across it from left to right; a translucent goblet swings up, comes
// ever closer and bursts apart while it turns, then passes the viewer to the left; an opaque
// sculpture rises, turns through four shape changes and drops away. The picture's palette fades in
// from white and its last fade step stays on the colour table for the next scene.
//
// Runs to music orders 14, 16 and 20 with sound, on its own frame counts without. On entry and on
// return the FrameBuffer is the DrawTarget; every block the scene takes is freed again.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void manScene(gfx::Picture& picture);

}  // namespace scenes1
