// scenes1/crystal_balls_lens.h — the glass ball's lens: three 64 x 54 maps and the painter that
// rebuilds a ball sprite from the frame behind it.
//
// Stored maps are rewritten once after loading: the vertical and horizontal maps to signed byte
// offsets ((b >> 1) + C0h: -64..63), the brightness map to b >> 1. Afterwards the vertical map
// holds the row offset of the sampled point from the ball's middle row, the horizontal map its
// column offset from the pixel's own column (3Fh: outside the ball, the frame shows through) and
// the brightness map the amount added to the sampled colour index (wrapping at 256).
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

inline constexpr uint16_t LensWidth = 64;
inline constexpr uint16_t LensHeight = 54;
inline constexpr uint8_t LensOutside = 0x3F;

struct LensMaps {
    gfx::Picture vertical;
    gfx::Picture horizontal;
    gfx::Picture brightness;
};

// Loads resources 18, 19, 20 and rewrites them. "The files are corrupted" when one is missing or
// is not 64 x 54 (the painter reads every map over the whole sprite).
void loadLensMaps(LensMaps& maps);
void rewriteLensMaps(LensMaps& maps);
void freeLensMaps(LensMaps& maps);

// Fills the 64 x 54 sprite for a ball whose top left corner is at column x, row y of the frame.
// Sprite columns left of the screen are left as they are (the clipped draw never shows them).
void paintBall(const uint8_t* frame, int16_t x, int16_t y, const LensMaps& maps, gfx::Picture& sprite);

}  // namespace scenes1
