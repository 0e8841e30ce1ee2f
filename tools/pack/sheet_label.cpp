/*
 * Renders the label as colour indices in a scratch picture, then copies its non-zero pixels into
 * the RGB buffer, clipped to the image.
 */
#include "tools/pack/sheet_label.h"

#include "tools/pack/art/font.h"
#include "tools/pack/art/image.h"

namespace pack {

void drawSheetLabel(uint8_t* rgb, int width, int height, int x, int y, std::string_view text, SheetColour colour) {
    // The text is drawn into a small picture first: 1 = letters, 2 = shadow.
    art::TextStyle style;
    style.rampTop = style.rampBottom = 1;
    style.shadow = true;
    style.shadowColour = 2;
    style.shadowDx = style.shadowDy = 1;
    const int w = art::textWidth(text, style) + 2, h = art::textHeight(style) + 2;
    art::Image img{uint16_t(w), uint16_t(h)};
    art::drawText(img, 0, 0, text, style);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            const uint8_t v = img.at(xx, yy);
            const int px = x + xx, py = y + yy;
            // Index 0 is background and leaves the sheet showing through. The bounds test must
            // come before the offset below, where a negative coordinate would turn into a huge
            // size_t.
            if (v == 0 || px < 0 || py < 0 || px >= width || py >= height) continue;
            // With width 100, pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
            uint8_t* p = rgb + (size_t(py) * size_t(width) + size_t(px)) * 3;
            p[0] = v == 1 ? colour.r : 0;
            p[1] = v == 1 ? colour.g : 0;
            p[2] = v == 1 ? colour.b : 0;
        }
    }
}

}  // namespace pack
