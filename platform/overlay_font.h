// platform/overlay_font.h — a small built-in 5 x 7 pixel font for the study overlay: capitals
// (small letters are shown as capitals), digits and a little punctuation; other characters as "?".
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 7;

// Row `row` (0 = top) of the glyph of `c`: bit 4 is the leftmost pixel.
uint8_t glyphRow(char c, int row);

}  // namespace platform
