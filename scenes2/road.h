// scenes2/road.h — Road: over the planet picture a textured, winding half-pipe road rushes towards
// the viewer. Ten rings move from the far end to the near end and are born again far away on a new
// centre; the band between each ring and the next one further away is seven textured quads, and
// the two farthest bands fade into black through the road's shade table. The road slides up from
// below the screen at the start and sinks out of view at the end: after tick 830 or, with the
// music on, at order 8.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

// `background`: the 320 x 200 planet picture with its palette, owned by the caller and only read.
// The texture edge table and a depth-sort buffer of at least 10 entries must exist. The screen
// shows the background with its palette when the scene returns.
void roadScene(gfx::Picture& background);

}  // namespace scenes2
