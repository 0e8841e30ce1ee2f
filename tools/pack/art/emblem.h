// The emblem of Norva: an eight-pointed compass star in gold inside a bevelled silver ring with
// sixteen notches, a ruby in the middle. Part one closes on it (aragga4.fgd); part two's opening
// plane shows a tiling version of it.
//
// The emblem draws with four ramps of 64 palette entries that applyNorvaEmblemPalette sets:
//   0-63    background: black through deep indigo to violet (the emblem's inner field uses it)
//   64-127  silver ring, dark to white
//   128-191 gold star, dark to pale gold
//   192-255 ruby and fire: dark red through orange to yellow-white (the jewel and the wordmark)
#pragma once

#include "tools/pack/art/image.h"

namespace pack::art {

inline constexpr int EmblemBackground = 0, EmblemSilver = 64, EmblemGold = 128, EmblemFire = 192;

void applyNorvaEmblemPalette(Image& image);

// Draws the emblem centred on (centreX, centreY) with outer radius `radius` (pixels; at least 16).
// With `wrap`, pixels beyond an edge wrap to the opposite edge (for tiling textures); otherwise
// they are clipped. Only pixels within the radius are written.
void drawNorvaEmblem(Image& image, int centreX, int centreY, int radius, bool wrap = false);

// The word "NORVA" in fire chrome with a dark outline, `cell` pixels per letter cell (letters are
// 7 cells high), centred on centreX with its top at `top`; clipped or wrapped as above.
void drawNorvaWordmark(Image& image, int centreX, int top, int cell, bool wrap = false);

}  // namespace pack::art
