/*
 * Turns a status snapshot and the colour table into a small RGBA image, and separately works out
 * where such an image goes in the output. Drawing runs from back to front, panel, then text, then
 * colour strip, because each pixel written replaces the one before it, alpha included. No state is
 * kept between calls, and the placement needs only sizes, not the image itself.
 */
#include "platform/study_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/overlay_font.h"
#include "platform/display_image.h"

namespace platform {
namespace {

constexpr int Width = 320;
constexpr int LineHeight = GlyphHeight + 3;
constexpr int Margin = 3;
constexpr int StripHeight = 6;

void putPixel(OverlayImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Clipping here lets text that is too long run off the right edge without writing outside the
    // buffer.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void drawText(OverlayImage& img, int x, int y, const std::string& text) {
    for (char c : text) {
        for (int row = 0; row < GlyphHeight; ++row) {
            const uint8_t bits = glyphRow(c, row);
            for (int col = 0; col < GlyphWidth; ++col) {
                // Bit 4 is the leftmost column: column 2 tests 0x10 >> 2 = 0x04.
                if (bits & (0x10 >> col)) {
                    // The shadow lands one row further down, so a lit pixel there is drawn later
                    // and covers it.
                    putPixel(img, x + col + 1, y + row + 1, 0, 0, 0, 255);  // a shadow keeps it readable
                    putPixel(img, x + col, y + row, 255, 236, 160, 255);
                }
            }
        }
        x += GlyphWidth + 1;
    }
}

}  // namespace

OverlayImage renderStudyOverlay(const StudyStatus& s, const ColourTable& colours) {
    char line1[96], line2[96];
    std::snprintf(line1, sizeof line1, "%s  T %u.%03u S%s", s.scene.empty() ? "-" : s.scene.c_str(),
                  s.showTimeMs / 1000, s.showTimeMs % 1000, s.paused ? "  PAUSED" : "");
    std::string ticks = s.haveTicks ? "TICKS " + std::to_string(s.tickCounter) : "TICKS -";
    std::string music = s.musicOrder < 0 ? "MUSIC OFF"
                                         : "ORDER " + std::to_string(s.musicOrder) + " ROW " + std::to_string(s.musicRow);
    std::snprintf(line2, sizeof line2, "%s  %s  %.0f FPS", ticks.c_str(), music.c_str(), s.framesPerSecond);

    OverlayImage img;
    img.width = Width;
    img.height = Margin + 2 * LineHeight + StripHeight + Margin;
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) putPixel(img, x, y, 0, 0, 0, 110);  // the picture shows through
    drawText(img, Margin, Margin, line1);
    drawText(img, Margin, Margin + LineHeight, line2);
    // The 256 colours, 1.25 pixels each, across the panel.
    const int stripTop = Margin + 2 * LineHeight;
    for (int x = 0; x < Width - 2 * Margin; ++x) {
        // The strip is 314 pixels wide: x = 5 gives 1280 / 314 = entry 4, and x = 313 gives entry
        // 255, the last.
        const Rgb666 c = colours[size_t(x * 256 / (Width - 2 * Margin))];
        for (int y = 0; y < StripHeight; ++y) {
            putPixel(img, Margin + x, stripTop + y, dacTo8Bit(c.r), dacTo8Bit(c.g), dacTo8Bit(c.b), 255);
        }
    }
    return img;
}

OverlayRect placeStudyOverlay(const OverlayRect& picture, int outputH, int imageW, int imageH) {
    // A picture 960 wide and an image 320 wide give 640 / 320 = 2; below 480 the quotient is 0 and
    // the factor stays 1.
    const int factor = std::max(1, picture.w * 2 / 3 / std::max(1, imageW));
    OverlayRect r{picture.x, 0, imageW * factor, imageH * factor};
    const int below = outputH - (picture.y + picture.h);
    r.y = below >= r.h ? picture.y + picture.h : picture.y + picture.h - r.h;
    return r;
}

}  // namespace platform
