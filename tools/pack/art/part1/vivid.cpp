// vivid735.fgd: the texture the vivid scene twirls. The twirl samples it at 160 x 100 and stretches
// it along spirals, so thin bands smear into noise; what survives is large shapes of strong colour
// against a dark ground. The tile holds sixteen glossy balls in four rows (every other row shifted
// by half a ball, so it repeats seamlessly), each in one of seven hues with a dark rim, a bright
// highlight and a black outline, over a deep indigo ground crossed by a faint lattice: twirled,
// the balls wind into coloured spirals that keep their shape from frame to frame.
// Palette: 0 black; seven hue ramps of 24 (1-168), dark to bright, each ending near white; 169-190
// the indigo ground. Values stay below C0h, one byte each.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {
namespace {

constexpr int Size = 256, Cell = 64, Hues = 7, HueRamp = 24, Ground = 1 + Hues * HueRamp;
constexpr int GroundRamp = 22;

void vividPalette(Image& image) {
    const Rgb hues[Hues] = {{255, 40, 40}, {255, 150, 0}, {255, 235, 30}, {40, 230, 60},
                            {0, 220, 255}, {60, 90, 255}, {230, 40, 240}};
    for (int h = 0; h < Hues; ++h) {
        const Rgb c = hues[h];
        const Rgb dark{uint8_t(c.r / 6), uint8_t(c.g / 6), uint8_t(c.b / 6)};
        gradient(image, 1 + h * HueRamp, HueRamp, {dark, c, {255, 255, 240}});
    }
    gradient(image, Ground, GroundRamp, {{10, 0, 40}, {50, 20, 120}, {120, 80, 220}});
}

// A level 0..1000 of hue h's ramp; the detail level coarsens the shading into fewer steps.
uint8_t shade(int hue, int level, int q) {
    const int step = clampInt(level, 0, 1000) * (HueRamp - 1) / 1000;
    return static_cast<uint8_t>(1 + hue * HueRamp + step / q * q);
}

}  // namespace

std::optional<Image> renderVivid(int detail) {
    if (detail > 5) return std::nullopt;
    const int q = 1 + detail;
    Image image(Size, Size);
    vividPalette(image);
    constexpr int Radius = 28;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // The nearest ball centre: rows of four, every other row shifted by half a cell.
            const int row = y / Cell, shift = (row & 1) * (Cell / 2);
            const int col = ((x - shift) % Size + Size) % Size / Cell;
            const int cx = col * Cell + Cell / 2 + shift, cy = row * Cell + Cell / 2;
            int dx = x - cx, dy = y - cy;
            if (dx > Size / 2) dx -= Size;
            if (dx < -Size / 2) dx += Size;
            const int d2 = dx * dx + dy * dy;
            const int hue = (row * 3 + col * 2) % Hues;
            uint8_t v;
            if (d2 <= Radius * Radius) {
                // Lit from the upper left: bright towards the highlight, dark at the far rim.
                const int hx = dx + 9, hy = dy + 9;
                const int spot = hx * hx + hy * hy;
                int level = 1000 - spot * 1000 / (Radius * Radius * 3 / 2);
                if (spot < 20) level = 1000;
                v = shade(hue, level, q);
            } else if (d2 <= (Radius + 2) * (Radius + 2)) {
                v = 0;
            } else {
                // The ground: dark indigo with a faint lattice through the gaps between the balls.
                const bool lattice = ((x + y) & 31) == 0 || ((x - y) & 31) == 0;
                v = static_cast<uint8_t>(Ground + (lattice && detail < 3 ? 20 : 10));
            }
            image.at(x, y) = v;
        }
    return image;
}

namespace {
Bytes makeVivid() { return fitFgd(renderVivid, 47981, "vivid735.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 7, "vivid735.fgd", makeVivid);

}  // namespace pack::art::part1
