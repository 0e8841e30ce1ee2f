// The packs' own bitmap font: square "tech" lettering in the manner of mid-nineties demo groups,
// drawn on a 9-row grid (capitals and digits rows 0-6, descenders to row 8), proportional widths.
// Text is drawn at integer scales into a picture with a vertical colour ramp through palette
// indices, an optional outline and drop shadow; the title variant is a bold, wider cut of the same
// letters. Covers A-Z, a-z, 0-9, space and . , - : ; ' ´ ! ? @ ( ) / + = " _ (text is UTF-8; ´ is
// U+00B4). Characters outside the set draw as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pack/art/image.h"

namespace pack::art {

enum class FontVariant { Regular, Title };

struct TextStyle {
    FontVariant variant = FontVariant::Regular;
    int scale = 1;               // screen pixels per font pixel
    int spacing = 1;             // font pixels between letters
    uint8_t rampTop = 255;       // palette index of the top row of the capitals
    uint8_t rampBottom = 255;    // palette index of their bottom row (descenders keep it)
    bool outline = false;
    uint8_t outlineColour = 0;
    int outlineWidth = 1;        // screen pixels
    bool shadow = false;
    uint8_t shadowColour = 0;
    int shadowDx = 2, shadowDy = 2;  // screen pixels
};

inline constexpr int FontRows = 9;     // rows of the glyph grid
inline constexpr int FontCapRows = 7;  // rows of capitals and digits

// Width in screen pixels of the letters themselves (outline and shadow not included).
int textWidth(std::string_view text, const TextStyle& style);
// Height in screen pixels of a line (descenders included).
int textHeight(const TextStyle& style);

// Draws with the top-left corner of the letters at (x, y); outline and shadow reach beyond.
// Pixels outside the picture are clipped.
void drawText(Image& image, int x, int y, std::string_view text, const TextStyle& style);
// The same, centred on column centreX.
void drawTextCentred(Image& image, int centreX, int y, std::string_view text, const TextStyle& style);

// The glyph of a code point as rows of '#' and '.', FontRows rows; empty when the font lacks it.
std::vector<std::string> glyphBitmap(char32_t code, FontVariant variant = FontVariant::Regular);

}  // namespace pack::art
