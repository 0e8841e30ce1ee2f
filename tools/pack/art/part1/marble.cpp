// graymarb.fgd and graymar2.fgd: the marble melt's two pictures and the donuts' palette.
// graymarb is a pale grey marble: soft clouding crossed by dark, branching veins. graymar2 is a
// wide panel of the same marble with carved letters of dark polished stone in it, "NORVA" and
// "KALMORA" under it, with bright bevels, on colour 0; the melt shows the panel over the marble
// (only the letters differ at first) and smears it all down and to the right.
// Values 0 and 63 keep the marble beneath, so the letters use 1..62 only, and rows 0 and 199 are
// all 0.
//
// Palette (both pictures): four ramps of 64, dark to bright: 0-63 marble grey, 64-127 copper red,
// 128-191 azure, 192-255 gold. The rings of the next scene light their faces up these ramps.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

#include <cmath>

namespace pack::art::part1 {
namespace {

constexpr int Width = 320, Height = 200;
constexpr uint32_t Seed = 0x3A2Bu;

void marblePalette(Image& image) {
    gradient(image, 0, 64, {{0, 0, 0}, {40, 40, 46}, {118, 116, 120}, {196, 194, 190}, {250, 248, 242}});
    gradient(image, 64, 64, {{10, 2, 0}, {90, 24, 10}, {190, 80, 40}, {250, 170, 120}, {255, 240, 220}});
    gradient(image, 128, 64, {{0, 4, 16}, {10, 40, 110}, {40, 120, 210}, {140, 200, 250}, {240, 250, 255}});
    gradient(image, 192, 64, {{14, 8, 0}, {100, 60, 4}, {210, 150, 30}, {250, 220, 110}, {255, 250, 220}});
}

// The marble's brightness at a pixel, 0..1: veins where a turbulent sine crosses zero.
double marble(double x, double y, uint32_t seed) {
    const double turbulence = tileFbm(x, y, 512, 4, 6, 0.6, seed);
    auto vein = [&](double scale, double twist, double offset) {
        double t = dsin(((x * 0.8 + y * 0.5) / scale + turbulence * twist + offset) * Pi);
        t = t < 0 ? -t : t;
        return std::sqrt(std::sqrt(std::sqrt(t)));  // dark only near the zero crossings
    };
    // Broad dark veins and a web of fine grey ones, over clouding of warmer and cooler grey.
    const double broad = vein(110.0, 3.2, 0.0), fine = vein(38.0, 5.0, 0.3);
    const double cloud = tileFbm(x, y, 512, 6, 4, 0.5, seed + 50u);
    // A fine grain of crystals over it all.
    const double grain = static_cast<double>(hash3(static_cast<int>(x * 8.0), static_cast<int>(y * 8.0), seed + 77u) % 1000u) / 1000.0;
    return 0.08 + 0.50 * broad + 0.22 * fine + 0.85 * (cloud - 0.5) + 0.10 + 0.035 * (grain - 0.5);
}

}  // namespace

std::optional<Image> renderMarble(int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    Image image(Width, Height);
    marblePalette(image);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int v = roundInt(marble(x, y, Seed) * 62.0 / q) * q;
            image.at(x, y) = static_cast<uint8_t>(clampInt(v, 1, 62));
        }
    return image;
}

std::optional<Image> renderMeltLetters(int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    Image image(Width, Height);
    marblePalette(image);
    // The melting slab: a rounded panel that starts out as the marble itself, so only the
    // letters show until it runs.
    Mask slab(Width, Height);
    fillPolygon(slab, {14, 30, 306, 30, 314, 38, 314, 162, 306, 170, 14, 170, 6, 162, 6, 38});
    Mask letters(Width, Height);
    const int bigCell = 9, bigSpacing = 8, smallCell = 5, smallSpacing = 5;
    const int bigWidth = logoTextWidth("NORVA", bigCell, bigSpacing);
    const int smallWidth = logoTextWidth("KALMORA", smallCell, smallSpacing);
    drawLogoText(letters, "NORVA", (Width - bigWidth) / 2 - 4, 40, bigCell, bigSpacing, 0.10);
    drawLogoText(letters, "KALMORA", (Width - smallWidth) / 2 - 2, 40 + 7 * bigCell + 14, smallCell, smallSpacing, 0.10);
    const std::vector<int> inDist = insideDistance(letters);
    for (int y = 1; y < Height - 1; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!slab.inside(x, y)) continue;
            double v;
            if (letters.inside(x, y)) {
                // Dark polished stone with pale veins, bevelled: the marble turned around.
                v = 40.0 - marble(x * 1.7 + 300.0, y * 1.7, Seed + 9u) * 30.0;
                v += bevelLight(letters, inDist, x, y, 3) * 22.0;
            } else {
                v = marble(x, y, Seed) * 62.0;
            }
            const int value = roundInt(v / q) * q;
            image.at(x, y) = static_cast<uint8_t>(clampInt(value, 1, 62));
        }
    return image;
}

namespace {
Bytes makeMarble() { return fitFgd(renderMarble, 58683, "graymarb.fgd"); }
Bytes makeMelt() { return fitFgd(renderMeltLetters, 43602, "graymar2.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 8, "graymarb.fgd", makeMarble);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 9, "graymar2.fgd", makeMelt);

}  // namespace pack::art::part1
