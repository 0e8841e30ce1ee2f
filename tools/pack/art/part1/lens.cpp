// bolacri1..3.fgd: the three 64 x 54 maps of the crystal balls. The ball is a solid glass sphere
// of radius 26.5 pixels in the middle of the sprite: through it the title picture shows upside
// down, magnified about 1.8 times in the middle and squeezed towards the rim, where the sphere
// gathers light from ever further around it; a soft highlight sits on its upper left.
//
// Stored bytes (the scene halves them and adds C0h to the offsets, so they become signed bytes):
//   vertical map   b = 2 x (row offset from the ball's middle row + 64)
//   horizontal map b = 2 x (column offset from the pixel's own column + 64); FEh outside the ball
//   brightness map b = 2 x (offset added to the sampled colour index)
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/paint.h"
#include "tools/pack/art/part1/pictures.h"

#include <algorithm>

namespace pack::art::part1 {
namespace {

constexpr int Width = 64, Height = 54;
constexpr double CentreX = 31.5, CentreY = 26.5, Radius = 26.5;

// How far out the sphere samples, as a multiple of the pixel's own distance from the middle,
// the sign meaning upside down: 0.55 in the middle, rising steeply to 2.65 at the rim, so the
// outer ring of the ball shows a squeezed wide view (the letters and the floor bending round it).
double spread(double rho2) { return 0.55 + 0.6 * rho2 + 1.5 * rho2 * rho2 * rho2; }

// Rounds v to a multiple of q (q >= 1).
int quantise(double v, int q) { return roundInt(v / q) * q; }

}  // namespace

std::optional<Image> renderLensMap(int map, int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    Image image(Width, Height);
    gradient(image, 0, 256, {{0, 0, 0}, {255, 255, 255}});  // shown only by tools: grey levels
    for (int i = 0; i < Height; ++i) {
        for (int j = 0; j < Width; ++j) {
            const double dx = j + 0.5 - (CentreX + 0.5), dy = i + 0.5 - (CentreY + 0.5);
            const double rho2 = (dx * dx + dy * dy) / (Radius * Radius);
            const bool inside = rho2 < 1.0;
            int b = 0;
            if (map == 0) {
                // Row offset from the middle row (row 27 of the sprite) of the sampled point.
                const int off = inside ? std::clamp(quantise(-dy * spread(rho2) - 0.5, q), -64, 63) : 0;
                b = 2 * (off + 64);
            } else if (map == 1) {
                if (!inside) {
                    b = 0xFE;
                } else {
                    const int off = std::clamp(quantise(-dx * spread(rho2) - dx, q), -64, 62);
                    b = 2 * (off + 64);
                }
            } else {
                int off = 0;
                if (inside) {
                    // A soft specular spot up and left of the middle, a faint glow along the rim.
                    const double hx = dx + 8.5, hy = dy + 9.0;
                    const double h = 1.0 - (hx * hx + hy * hy) / (11.0 * 11.0);
                    double light = h > 0 ? 17.0 * h * h : 0.0;
                    if (rho2 > 0.80) light += 3.0 * (rho2 - 0.80) / 0.20;
                    off = std::clamp(quantise(light, q), 0, 20);
                }
                b = 2 * off;
            }
            image.at(j, i) = static_cast<uint8_t>(b);
        }
    }
    return image;
}

namespace {
Bytes makeVertical() { return fitFgd([](int d) { return renderLensMap(0, d); }, 2688, "bolacri1.fgd"); }
Bytes makeHorizontal() { return fitFgd([](int d) { return renderLensMap(1, d); }, 3961, "bolacri2.fgd"); }
Bytes makeBrightness() { return fitFgd([](int d) { return renderLensMap(2, d); }, 3145, "bolacri3.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 18, "bolacri1.fgd", makeVertical);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 19, "bolacri2.fgd", makeHorizontal);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 20, "bolacri3.fgd", makeBrightness);

}  // namespace pack::art::part1
