// The twin rings' reflection textures, both in one gold palette (a single ramp from black through
// brown and copper to gold and white). "gold3" is the large ring's world: a bright golden sky
// with streaks of cloud and a low sun over a dark, rippled ground, the horizon a white-hot line,
// and a dark bronze pool round the place the small ring is drawn into it.
// "goldr" is the small ring's: a burst of light from the middle, ringed like hammered metal.
#include <algorithm>
#include <optional>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/kit.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

void goldPalette(Image& image) {
    paletteGradient(image, 0, 255,
                    {{0, 0, 0}, {40, 16, 4}, {96, 46, 10}, {160, 92, 22}, {214, 150, 44}, {244, 204, 96},
                     {255, 240, 176}, {255, 255, 240}});
}

// Simpler levels share values in steps (runs get longer); the bright quarter of the ramp, which
// costs two bytes a pixel, coarsens twice as fast.
int posterize(int v, int detail) {
    v = std::clamp(v, 0, 255);
    const int step = v < 160 ? 1 + detail / 2 : 1 + detail;
    const int base = v < 160 ? 0 : 160;
    return std::min(255, base + (v - base + step / 2) / step * step);
}

constexpr int32_t PoolRadius = 46;

std::optional<Image> paintGold3(int detail) {
    if (detail > 24) return std::nullopt;
    Image image(256, 256);
    goldPalette(image);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int v;
            if (y < 124) {
                // Sky: from warm gold overhead to almost white at the horizon, with long streaks.
                const int32_t height = smoothStep(0, 124, y);
                const int32_t streak = tileFractal(x * 4, y * 32, 256, 4, 3, 11);  // stretched sideways
                v = 96 + int(int64_t(height) * 104 / 65536) + (streak - 32768) * 50 / 32768;
                // A low sun to the left.
                const int64_t sx = x - 76, sy = (y - 84) * 5 / 4;
                const int32_t sd = int32_t(isqrt(uint64_t(sx * sx + sy * sy)));
                v += int((65536 - smoothStep(8, 40, sd)) * int64_t(120) / 65536);
                if (sd < 14) v = 255;
            } else if (y < 132) {
                v = 255 - std::abs(y - 127) * 10;  // the horizon glow
            } else {
                // Ground: dark bronze ripples, blacker towards the bottom.
                const int32_t depth = 65536 - smoothStep(132, 256, y);
                const int32_t ripple = tileFractal(x * 2, (y - 132) * 8, 128, 4, 3, 23);
                v = 16 + int(int64_t(depth) * 95 / 65536) + (ripple - 32768) * 40 / 32768;
                if (ripple > 44000) v += (ripple - 44000) / 300;  // glints on the ripple crests
            }
            // A dark bronze pool where the scene draws the small ring into this texture (it
            // centres it near (128, 102)), so that its reflection stands out from the sky.
            const int64_t px = x - 128, py = y - 102;
            const int32_t pd = int32_t(isqrt(uint64_t(px * px + py * py)));
            const int32_t pool = 65536 - smoothStep(PoolRadius - 8, PoolRadius + 6, pd);
            const int bronze = 34 + pd / 3 + (tileFractal(x, y, 16, 16, 2, 29) - 32768) * 8 / 32768;
            v = v + int(int64_t(pool) * (bronze - v) / 65536);
            image.at(x, y) = uint8_t(posterize(v, detail));
        }
    return image;
}

std::optional<Image> paintGoldr(int detail) {
    if (detail > 24) return std::nullopt;
    Image image(256, 256);
    goldPalette(image);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int64_t dx = x * 16 + 8 - 128 * 16, dy = y * 16 + 8 - 128 * 16;
            const int32_t d = int32_t(isqrt(uint64_t(dx * dx + dy * dy)));  // 1/16 pixel
            // Rings every 22 pixels, the light falling off outwards; rays from the middle.
            const int32_t ring = sin16(d * 4096 / (22 * 16));
            const int32_t fall = 65536 - smoothStep(0, 150 * 16, d);
            const int32_t hammer = tileFractal(x, y, 32, 8, 2, 37);
            int v = 40 + int(int64_t(fall) * 170 / 65536) + int(int64_t(ring) * 45 / 65536) +
                    (hammer - 32768) * 20 / 32768;
            if (d < 20 * 16) v += (20 * 16 - d) / 4;
            image.at(x, y) = uint8_t(posterize(v, detail));
        }
    return image;
}

Bytes makeGold3() { return fitFgd(paintGold3, 61016, "gold3.fgd"); }
Bytes makeGoldr() { return fitFgd(paintGoldr, 55140, "goldr.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 6, "gold3.fgd", makeGold3);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 7, "goldr.fgd", makeGoldr);

}  // namespace pack::art::part2
