// scenes1/man_sequences.h — the three mesh sequences of the man scene, in show order, each over
// the title picture (`picture` pixels are the background of every frame):
//  - the man: translucent, 520 frames on a wobbling path, to music order 14;
//  - the goblet: translucent, path A (220 frames, to order 14), then from the entry reached the
//    burst on path B (820 entries less those played, to order 16), then the bare picture until 16;
//  - the sculpture: opaque, 200 frames of rising, four shape changes of 300 frames from
//    "dxs.dat", 120 frames of dropping, each to order 20, then waiting for 20.
// Each loads, allocates and frees its own meshes, paths and buffers and sets the Gouraud switches
// it relies on; the lighting switch is on again when each returns.
#pragma once

#include "gfx/picture.h"

namespace scenes1 {

void manSequence(const gfx::Picture& picture);
void gobletSequence(const gfx::Picture& picture);
void sculptureSequence(const gfx::Picture& picture);

}  // namespace scenes1
