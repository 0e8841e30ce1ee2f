// graymarb.fgd and graymar2.fgd: the marble melt's two pictures and the donuts' palette.
// graymarb is a pale grey marble, soft clouding crossed by dark branching veins, with a plaque of
// dark polished stone set into it: a bevelled rim round "NORVA" and "KALMORA" in silver, each
// letter edged with a fine bright line, and fine pale veins in the stone. graymar2 marks the
// plaque's inside as melting and holds the same inside, so the melt starts from the picture the
// viewer has just seen faded in: the fine lines and veins dissolve first, then the letters soften
// and run down and to the right, and the last pass, the donuts' backdrop, keeps soft glowing
// letters in a crisp rim on the marble.
// Melting pixels average five neighbours with a truncating division, so areas of varied values
// darken pass after pass while flat ones keep their value: the letters and the stone are flat
// inside. The pixels round the melting inside (0 or 63, both keep the marble) are what the blur
// reads beyond it: 0 above and left of the middle, 63 below and right, so the inside melts into a
// shadow under the rim's top-left edges and a soft light along its bottom-right ones, as a
// recessed panel lit from the top left. Rows 0 and 199 are all 0.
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

namespace {

// The plaque: its outline, the inside that melts (the outline less the rim) and the letters.
struct Plaque {
    Mask outline{Width, Height}, inside{Width, Height}, letters{Width, Height};
    std::vector<int> rimDistance, letterInside, letterOutside;
};

const Plaque& plaque() {
    static const Plaque p = [] {
        Plaque made;
        fillPolygon(made.outline, {14, 28, 306, 28, 314, 36, 314, 164, 306, 172, 14, 172, 6, 164, 6, 36});
        fillPolygon(made.inside, {19, 34, 301, 34, 308, 41, 308, 159, 301, 166, 19, 166, 12, 159, 12, 41});
        const int bigCell = 8, bigSpacing = 8, smallCell = 5, smallSpacing = 5;
        const int bigWidth = logoTextWidth("NORVA", bigCell, bigSpacing);
        const int smallWidth = logoTextWidth("KALMORA", smallCell, smallSpacing);
        drawLogoText(made.letters, "NORVA", (Width - bigWidth) / 2 - 4, 46, bigCell, bigSpacing, 0.10);
        drawLogoText(made.letters, "KALMORA", (Width - smallWidth) / 2 - 2, 46 + 7 * bigCell + 13, smallCell, smallSpacing, 0.10);
        made.rimDistance = insideDistance(made.outline);
        made.letterInside = insideDistance(made.letters);
        made.letterOutside = outsideDistance(made.letters);
        return made;
    }();
    return p;
}

// The plaque's inside at a pixel, 1..62: flat silver letters with a bevel, a dark groove and a
// fine bright line round them, on flat dark stone with fine pale veins.
int plaqueInside(int x, int y, int q) {
    const Plaque& p = plaque();
    const size_t i = size_t(y) * Width + size_t(x);
    int v;
    if (p.letters.bits[i]) {
        // Silver chrome: the sky above the horizon, a dark band, the bright ground below.
        const int t = (y - (y < 110 ? 46 : 115)) * 100 / (y < 110 ? 56 : 35);
        v = t < 48 ? 60 - t / 4 : (t < 58 ? 34 : 44 + (t - 58) / 3);
        const double light = bevelLight(p.letters, p.letterInside, x, y, 2);
        if (light > 0.3) v = 62;
        else if (light < -0.3) v = 26;
    } else if (p.letterOutside[i] <= 3) {
        v = 4;
    } else if (p.letterOutside[i] <= 6) {
        v = 60;
    } else {
        const double t = tileFbm(x, y, 512, 5, 5, 0.6, Seed + 21u);
        double vein = dsin(((x * 0.6 - y * 0.9) / 30.0 + t * 6.0) * Pi);
        vein = vein < 0 ? -vein : vein;
        v = vein < 0.05 ? 46 : (vein < 0.12 ? 24 : 12);
        return v;  // the stone keeps its own values at every detail level: few of them, flat
    }
    return clampInt(roundInt(double(v) / q) * q, 1, 62);
}

}  // namespace

std::optional<Image> renderMarble(int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    const Plaque& p = plaque();
    Image image(Width, Height);
    marblePalette(image);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int v;
            if (p.inside.inside(x, y)) {
                v = plaqueInside(x, y, q);
            } else if (p.outline.inside(x, y)) {
                // The rim: bright where it faces the light, dark where it turns away.
                const double light = bevelLight(p.outline, p.rimDistance, x, y, 6);
                v = light > 0.3 ? 58 : (light < -0.3 ? 8 : 30);
            } else {
                v = roundInt(marble(x, y, Seed) * 62.0 / q) * q;
            }
            image.at(x, y) = static_cast<uint8_t>(clampInt(v, 1, 62));
        }
    return image;
}

std::optional<Image> renderMeltLetters(int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    const Plaque& p = plaque();
    Image image(Width, Height);
    marblePalette(image);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            if (p.letters.bits[i]) {
                image.at(x, y) = 63;  // the letters stay crisp, and the stone round them reads them as light
            } else if (p.inside.inside(x, y) && y > 0 && y < Height - 1) {
                image.at(x, y) = static_cast<uint8_t>(plaqueInside(x, y, q));
            } else {
                image.at(x, y) = 0;
            }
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
