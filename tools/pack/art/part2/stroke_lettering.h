// Part two's stroke lettering: our own 5 x 7 dot font (capitals, digits and a little punctuation;
// lower case is drawn as capitals), its neighbouring dots joined by straight strokes, as a
// distance field the title shades into rounded, glowing letters. Glyphs are proportional: the
// advance is the glyph's used width plus one column. Integer arithmetic throughout.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pack::art::part2 {

// Where the text lies: font dot (col, row) of the text sits at
// (x + col * pitch + (6 - row) * slant / 16, y + row * pitch), pitch in 1/16 pixel.
struct StrokeLayout {
    int x = 0, y = 0;  // pixel position of the first glyph's top-left dot
    int pitch = 16;    // distance between dots, 1/16 pixel
    int slant = 0;     // 1/16 pixel of rightward shift per dot row above the baseline
};

// Distance from every pixel's centre of a width x height picture to the nearest stroke, in 1/16
// pixel, capped at `cap`.
std::vector<int32_t> strokeDistance(int width, int height, std::string_view text, const StrokeLayout& layout,
                                    int32_t cap);
// Pixels from the first to the last dot column of the text.
int strokeTextWidth(std::string_view text, int pitch);

}  // namespace pack::art::part2
