// Labels on the contact sheets: text in the packs' own font over an RGB image, with a black shadow.
#pragma once

#include <cstdint>
#include <string_view>

namespace pack {

struct SheetColour {
    uint8_t r = 255, g = 255, b = 255;
};

// Draws `text` with its top left at (x, y) into `rgb` (width x height pixels, 3 bytes each);
// whatever falls outside the image is left out.
void drawSheetLabel(uint8_t* rgb, int width, int height, int x, int y, std::string_view text,
                    SheetColour colour = {});

}  // namespace pack
