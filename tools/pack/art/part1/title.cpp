// titulo3.fgd: the title picture behind the man, the morphs and the crystal balls. A night sky
// that brightens to an icy glow at the horizon, a chequered floor running to it in perspective,
// and "KALMORA" in gold chrome with "NORVA" beneath.
//
// Palette: two ramps of 128, dark to bright: 0-127 ice blue (sky, floor, the small lettering),
// 128-255 dusky blue to gold (the title). The meshes light up to 128 steps into a ramp;
// translucent figures average indices, which stays inside the blue ramp over the sky and floor;
// the lenses add up to 20 steps and the closing wipe takes 4 at a time, so the picture keeps its
// blues at 4..107 and its golds at 208..235, away from the ends where a step would leave the ramp.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {
namespace {

constexpr int Width = 320, Height = 200, Horizon = 128;
constexpr uint32_t Seed = 0x7171u;

}  // namespace

std::optional<Image> renderTitle(int detail) {
    if (detail > 3) return std::nullopt;
    Image image(Width, Height);
    gradient(image, 0, 128, {{0, 0, 0}, {4, 10, 40}, {14, 40, 110}, {40, 110, 190}, {120, 200, 240}, {230, 250, 255}, {255, 255, 255}});
    // The gold ramp rises from a dusky blue through mauve to gold, and the letters keep to its
    // upper part (208..235). A translucent figure averages indices: over the letters, one layer of
    // it lands in 128..180 and two layers (front and back faces) in 88..152, on both sides of the
    // ramps' border; with this start both sides read as blues of the figure instead of black holes.
    // The sculpture's unlit faces turn cool blue and its lit ones gold.
    const GradientStop gold[] = {{0, {62, 74, 136}},    {300, {128, 104, 124}}, {500, {186, 116, 62}}, {630, {214, 140, 44}},
                                 {740, {244, 190, 80}}, {850, {255, 236, 170}}, {1000, {255, 255, 255}}};
    setGradient(image.palette, 128, 128, gold);

    // Sky: bands from deep night to the glow over the horizon, a few stars.
    for (int y = 0; y < Horizon; ++y) {
        const int t = y * y / Horizon;  // slow at the top, quick near the horizon
        const uint8_t v = static_cast<uint8_t>(6 + t * 70 / Horizon);
        for (int x = 0; x < Width; ++x) image.at(x, y) = v;
    }
    const int stars = detail >= 2 ? 40 : 110;
    for (int s = 0; s < stars; ++s) {
        const uint32_t h = hash3(s, 3, Seed);
        const int x = static_cast<int>(h % 320u), y = static_cast<int>((h >> 9) % 70u);
        image.at(x, y) = static_cast<uint8_t>(70 + (h >> 24) % 36u);
    }

    // Floor: a chequer of two blues in perspective, misting into the glow at the horizon.
    for (int y = Horizon; y < Height; ++y) {
        const double depth = 2600.0 / (y - Horizon + 4);  // distance of the row
        const int fog = clampInt(roundInt((depth - 20.0) * 0.10), 0, 60);
        const int v = floorInt(depth / 24.0);
        for (int x = 0; x < Width; ++x) {
            const double worldX = (x - 159.5) * depth / 160.0;
            const int u = floorInt(worldX / 24.0);
            const bool light = ((u + v) & 1) != 0;
            int value = light ? 60 : 22;
            // Near tiles bright, far ones mixed into the horizon colour (76).
            value = value + (76 - value) * fog / 60;
            if (y - Horizon < 5 + detail) value = 76 - (y - Horizon);
            image.at(x, y) = static_cast<uint8_t>(clampInt(value, 4, 107));
        }
    }

    // Title: gold chrome, bevelled, with a dark outline and a glow of blue around it.
    Mask letters(Width, Height);
    const int cell = 6, spacing = 6;
    const int w = logoTextWidth("KALMORA", cell, spacing);
    const int top = 34;
    drawLogoText(letters, "KALMORA", (Width - w) / 2 - 3, top, cell, spacing, 0.15);
    const std::vector<int> inDist = insideDistance(letters), outDist = outsideDistance(letters);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            if (letters.bits[i]) {
                const int t = (y - top) * 100 / (7 * cell);  // 0 top .. 100 bottom
                // Chrome: bright at the top, a dark band just under the middle, bright again below.
                int v = t < 45 ? 235 - t * 20 / 45 : (t < 55 ? 208 : 212 + (t - 55) * 20 / 45);
                const double light = bevelLight(letters, inDist, x, y, 2);
                if (light > 0.35) v = 235;
                else if (light < -0.35) v = 208;
                image.at(x, y) = static_cast<uint8_t>(clampInt(v, 208, 235));
            } else if (outDist[i] <= 5) {
                image.at(x, y) = 4;
            } else if (outDist[i] <= 12 && detail < 3) {
                // A soft blue glow, stepped in three bands.
                const int v = image.at(x, y);
                image.at(x, y) = static_cast<uint8_t>(clampInt(v + (outDist[i] <= 8 ? 24 : 12), 4, 107));
            }
        }

    // "NORVA" in small ice lettering beneath.
    Mask small(Width, Height);
    const int sw = logoTextWidth("NORVA", 2, 3);
    const int smallTop = top + 7 * cell + 12;
    drawLogoText(small, "NORVA", (Width - sw) / 2, smallTop, 2, 3, 0.15);
    const std::vector<int> smallDist = outsideDistance(small);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            if (small.bits[i]) image.at(x, y) = static_cast<uint8_t>(107 - (y - smallTop) * 2);
            else if (smallDist[i] <= 3) image.at(x, y) = 4;
        }
    return image;
}

namespace {
Bytes makeTitle() { return fitFgd(renderTitle, 32157, "titulo3.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 12, "titulo3.fgd", makeTitle);

}  // namespace pack::art::part1
