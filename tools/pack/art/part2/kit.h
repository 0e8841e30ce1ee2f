// Painting tools of part two's pictures: an integer sine table, tiling noise, palette
// gradients, ordered dithering, and our own 5 x 7 font, drawn either as crisp pixels or as
// smooth strokes (a distance field around the lines joining neighbouring font dots).
// Everything is integer arithmetic (the sine table is built once with + - * / only), so the
// pictures come out the same on every machine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tools/pack/art/image.h"

namespace pack::art::part2 {

// Angles in 1/4096 turn; results scaled by 65536 (sin16(1024) = 65536).
int32_t sin16(int32_t angle);
inline int32_t cos16(int32_t angle) { return sin16(angle + 1024); }

uint32_t isqrt(uint64_t value);  // floor of the square root

uint32_t hash32(uint32_t x, uint32_t y, uint32_t seed);

// Smooth value noise 0..65535 that repeats every `cell * period` pixels in x and y.
int32_t tileNoise(int32_t x, int32_t y, int32_t cell, int32_t period, uint32_t seed);
// Sum of `octaves` noise layers, each half the cell size and half the weight; 0..65535.
int32_t tileFractal(int32_t x, int32_t y, int32_t cell, int32_t period, int octaves, uint32_t seed);

// 0..63: threshold of an 8 x 8 ordered-dither matrix.
int bayer8(int x, int y);

// Linear interpolation a + (b - a) * t / 65536, t clamped to 0..65536.
int32_t mix(int32_t a, int32_t b, int32_t t);
// 0 below edge0, 65536 above edge1, a smooth cubic in between.
int32_t smoothStep(int32_t edge0, int32_t edge1, int32_t x);

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Colours first..last (inclusive) run evenly through the stops.
void paletteGradient(Image& image, int first, int last, std::initializer_list<Rgb> stops);
Rgb paletteColour(const Image& image, int index);

// Our font: 5 x 7 dots per glyph, capitals, digits and a little punctuation (lower case is drawn
// as capitals). Glyphs are proportional: the advance is the glyph's used width plus one column.
bool glyphDot(char c, int column, int row);
int glyphWidth(char c);
int textWidth(std::string_view text);  // in font dots, without the gap after the last glyph

// Crisp pixel text: every font dot becomes a scale x scale block; colourAt(x, y) gives the colour.
template <typename ColourAt>
void drawPixelText(Image& image, int x, int y, std::string_view text, int scale, ColourAt colourAt) {
    int pen = x;
    for (char c : text) {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!glyphDot(c, col, row)) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int px = pen + col * scale + dx, py = y + row * scale + dy;
                        if (px >= 0 && py >= 0 && px < image.width && py < image.height)
                            image.at(px, py) = uint8_t(colourAt(px, py));
                    }
            }
        pen += (glyphWidth(c) + 1) * scale;
    }
}

// Distance field of smooth stroke lettering, in 1/16 pixel, capped at `cap`: font dot (col, row)
// of the text sits at (x + col * pitch + (6 - row) * slant / 16, y + row * pitch), pitch in 1/16
// pixel, and neighbouring dots are joined by straight strokes.
struct StrokeLayout {
    int x = 0, y = 0;  // pixel position of the first glyph's top-left dot
    int pitch = 16;    // distance between dots, 1/16 pixel
    int slant = 0;     // 1/16 pixel of rightward shift per dot row above the baseline
};
std::vector<int32_t> strokeDistance(int width, int height, std::string_view text, const StrokeLayout& layout,
                                    int32_t cap);
int strokeTextWidth(std::string_view text, int pitch);  // pixels from the first to the last dot column

}  // namespace pack::art::part2
