// The group's logo lettering: blocky capitals of 6 x 7 cells with cut corners, drawn into a
// coverage mask at `cell` pixels per cell, for the pictures to shade (bevels, chrome, outlines).
// Letters A E K L M N O P R S T V, the digits 1 5 9, space, '.' and '-'; other characters are
// skipped.
#pragma once

#include <string_view>

#include "tools/pack/art/mask.h"

namespace pack::art {

// Width in pixels of the text at `cell` pixels per cell with `spacing` pixels between letters.
int logoTextWidth(std::string_view text, int cell, int spacing);
// Draws with the letters' top-left at (x, y). `slant` shifts rows right by that many pixels per
// pixel of height above the baseline (italics).
void drawLogoText(Mask& mask, std::string_view text, int x, int y, int cell, int spacing, double slant = 0.0);

}  // namespace pack::art
