// scenes2/woman.h — Woman: an environment-mapped figure drops in from above, hangs in the middle
// tumbling and pulsing in distance over a dark blue dotted background, and spins away downwards.
// Her surface reflects a dithered black-and-white spot, from music order 16 on a smooth highlight.
// The motion is a recorded path of 1250 frames played against the tick counter; the scene ends
// when the path is used up or, with the music on, at order 18.
#pragma once

#include <cstdint>

namespace scenes2 {

// Loads and frees everything it uses; needs the texture edge table and a depth-sort buffer large
// enough for the figure's faces. Returns 0; the last frame stays on the screen.
int16_t womanScene();

}  // namespace scenes2
