// "kal1995.fgd", the closing title: KALMORA in chrome lettering over a night sky that warms to a
// glowing horizon, the year 1995 in gold beneath it, the group's name above, and a violet
// perspective grid running to the horizon. Its own palette (the picture fades in from white):
// 0-63 sky top to horizon, 64-127 the chrome from the letters' top row to their bottom row,
// 128-159 gold, 160-175 outlines, 176-191 star white, 192-223 the grid.
#include <algorithm>
#include <optional>

#include "tools/pack/art/font.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/paint.h"
#include "tools/pack/art/part2/stroke_lettering.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

constexpr int Sky = 0, Chrome = 64, GoldRamp = 128, Edge = 160, Star = 176, Grid = 192;
constexpr int Horizon = 158;

void titlePalette(Image& image) {
    gradient(image, 0, 64, {{0, 0, 8}, {6, 6, 40}, {30, 12, 80}, {100, 30, 110}, {210, 80, 90}, {255, 170, 90}}, GradientRounding::Cut);
    // Chrome: a sky reflection above a bright horizon line, dark earth and warm light below.
    gradient(image, 64, 32, {{20, 40, 110}, {80, 140, 230}, {190, 225, 255}, {255, 255, 255}}, GradientRounding::Cut);
    gradient(image, 96, 32, {{60, 30, 20}, {140, 70, 30}, {230, 150, 70}, {255, 230, 170}}, GradientRounding::Cut);
    gradient(image, 128, 32, {{70, 30, 0}, {190, 110, 10}, {250, 200, 60}, {255, 250, 210}}, GradientRounding::Cut);
    gradient(image, 160, 16, {{0, 0, 0}, {30, 20, 50}}, GradientRounding::Cut);
    gradient(image, 176, 16, {{90, 90, 130}, {255, 255, 255}}, GradientRounding::Cut);
    gradient(image, 192, 32, {{20, 0, 30}, {120, 30, 160}, {240, 120, 255}}, GradientRounding::Cut);
    gradient(image, 224, 32, {{0, 0, 0}, {255, 255, 255}}, GradientRounding::Cut);  // unused
}

std::optional<Image> paintKal1995(int detail) {
    if (detail > 3) return std::nullopt;
    Image image(320, 200);
    titlePalette(image);

    // Sky and grid.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int v;
            if (y < Horizon) {
                const int32_t t = smoothStep(0, Horizon, y);
                v = Sky + int(int64_t(t) * t / 65536 * 63 / 65536);
                const uint32_t h = latticeHash(x, y, 77, SpatialKeys);
                if (y < 110 && h % 211 == 0) v = Star + int(h >> 28);
            } else {
                // The floor: dark, with grid lines running to the vanishing point (160, Horizon).
                const int depth = y - Horizon + 1;  // 1..42
                v = Grid + 2;
                const int32_t z = 4096 / depth;     // distance along the floor
                const bool across = (z % 64) < 64 * 8 / std::max(8, 64 - depth);
                const int32_t lateral = (x - 160) * z / 64;  // floor column
                const bool along = std::abs(((lateral % 48) + 48) % 48 - 24) > 24 - std::max(1, depth / 6);
                if (across || along) v = Grid + std::min(31, 8 + depth / 2);
                if (y == Horizon) v = Sky + 63;
            }
            image.at(x, y) = uint8_t(v);
        }

    // KALMORA: thick slanted strokes.
    const int pitch = 7 * 16;
    const StrokeLayout big{.x = (320 - strokeTextWidth("KALMORA", pitch) - 12) / 2, .y = 62, .pitch = pitch, .slant = 32};
    constexpr int32_t Radius = 4 * 16, Rim = 6 * 16, Glow = 16 * 16;
    const std::vector<int32_t> d = strokeDistance(320, 200, "KALMORA", big, Glow);
    const int top = big.y - 4, height = 6 * 7 + 8;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int32_t dd = d[size_t(y) * 320 + x];
            uint8_t& p = image.at(x, y);
            if (dd < Radius) {
                const int row = std::clamp((y - top) * 64 / height, 0, 63);
                int v = Chrome + row;
                if (dd > Radius - 20 && detail < 3) v = std::max(Chrome, v - 6);  // rounded edge, darker
                p = uint8_t(v);
            } else if (dd < Rim) {
                p = uint8_t(Edge + 2);
            } else if (dd < Glow && detail < 2 && p < Sky + 64) {
                p = uint8_t(std::min(Sky + 63, p + int((Glow - dd) / 24)));  // a halo in the sky
            }
        }

    // 1995 in gold, and the group's name above.
    const int small = 4 * 16;
    const StrokeLayout year{.x = (320 - strokeTextWidth("1995", small)) / 2, .y = 124, .pitch = small, .slant = 8};
    const std::vector<int32_t> dy = strokeDistance(320, 200, "1995", year, 4 * 16);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int32_t dd = dy[size_t(y) * 320 + x];
            if (dd < 2 * 16 + 4) image.at(x, y) = uint8_t(GoldRamp + 31 - std::clamp((y - 124) * 22 / 26, 0, 24));
            else if (dd < 3 * 16 + 8) image.at(x, y) = uint8_t(Edge + 1);
        }
    TextStyle name{.variant = FontVariant::Title, .scale = 1, .spacing = 3, .rampTop = uint8_t(Star + 15),
                   .rampBottom = uint8_t(Star + 6), .shadow = detail < 3, .shadowColour = uint8_t(Edge), .shadowDx = 1,
                   .shadowDy = 1};
    drawTextCentred(image, 160, 40, "NORVA", name);
    return image;
}

Bytes makeKal1995() { return fitFgd(paintKal1995, 18679, "kal1995.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 25, "kal1995.fgd", makeKal1995);

}  // namespace pack::art::part2
