// scenes1/marble_melt.h — Marble melt: the base marble picture fades in from black; then, in twenty
// passes, the pixels the melt picture marks show that picture blurred again and again in place, so
// it smears down and to the right, while the rest keeps the base picture. Ends (with sound) when the
// music reaches order 9. The FrameBuffer must be the DrawTarget; both pictures are 320 x 200.
//
// The pictures are handled as runs of 64000 bytes: the left neighbour of column 0 is the last pixel
// of the row above, the right neighbour of column 319 the first of the row below. Neighbour offsets
// are 16-bit offsets into the melt picture's 64 KB block, so the neighbours of rows 0 and 199 that lie
// outside the picture read the block's zeroed tail (offsets 64000-65535).
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

inline constexpr int MeltPasses = 20;
inline constexpr int16_t MarbleFadeSteps = 60;
inline constexpr uint8_t MarbleMusicOrder = 9;

// A mask value of 0 or 63 keeps the base picture; any other value melts.
constexpr bool meltsAt(uint8_t maskValue) { return maskValue != 0 && maskValue != 63; }

// The scene. `melt` is left blurred; the FrameBuffer (and the screen) keep the last pass.
void marbleMelt(gfx::Picture& base, gfx::Picture& melt);

// One pass over the 64000 pixels in increasing order: a keeping pixel shows base; a melting pixel
// becomes the mean of itself and its four neighbours (left and upper already of this pass), in the
// melt picture and in `frame`. `melt` must be a block of 65536 bytes.
void meltPass(uint8_t* frame, const uint8_t* base, uint8_t* melt, const uint8_t* mask);

}  // namespace scenes1
