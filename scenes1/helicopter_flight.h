// scenes1/helicopter_flight.h — Helicopter flight: a Gouraud-lit helicopter rises from below its
// picture, hovers, spins and leaves to the upper left, its rotor turning through three rotor
// meshes. Takes the picture (shown, and the background of every frame; its palette is set by the
// caller); ends at music order 24 or after the 550 entries of its path (about 9.2 s), then waits
// for order 24. The screen keeps the last frame; the caller frees the picture.
#pragma once

#include "gfx/picture.h"

namespace scenes1 {

void helicopterScene(gfx::Picture& picture);

}  // namespace scenes1
