// scenes2/perspective_plane.h — Perspective plane: part two's opening. A tiling 256 x 256 picture
// lies on an endless plane seen in perspective over the whole screen; it approaches while fading
// in, slides sideways, turns as well, then pulses in scale while fading out. Each of the four phases
// ends at its own tick limit or, with the music on, at orders 1, 2, 3 and 4.
#pragma once

#include <cstdint>

namespace scenes2 {

// Loads the plane's picture, plays the four phases at 60 Hz and frees the picture; the last frame
// stays on the screen at the palette level the fade-out reached.
void planeScene();

// Fills all 320 x 200 bytes of `destination` (rows 320 apart) with the plane seen from distance
// `distance` (clamped to 1000) at scale `scale`, turned by `angle` (taken AND 511) and shifted
// sideways by `uOffset`. Texel (u, v) of the 256-pitch `texture` block is byte v * 256 + u; the 8.8
// coordinates wrap at 256. Rows step in perspective (one division per row); a row whose distance
// term would be zero is drawn with the unprojected steps.
void drawPlane(const uint8_t* texture, uint8_t* destination, int16_t distance, int16_t scale, int16_t angle,
               int16_t uOffset);

// The fade-out's pulsing scale, |sine[(travelled >> 9) AND 511] >> 2| + 30, from how far the offset
// has slid since the phase began (as a signed 16-bit number): 30 .. 76, repeating every 128 ticks.
int16_t pulseScale(int16_t travelled);

}  // namespace scenes2
