// The opening plane and the ring zoom. "aragga4_.fgd" is part one's closing emblem made into a
// 256 x 256 tile for the endless perspective plane: the emblem in the middle, a smaller one on the
// tile's corners (so the plane shows a staggered lattice of them), the NORVA wordmark between,
// on an indigo field that brightens in bands around each emblem; it uses the emblem's palette.
// "demo3.fgd" is the ring zoom's picture: a tiling checkerboard of domed studs in four colours
// (flame, ice, lime, rose), each square lit from the upper left, with dark seams between.
#include <algorithm>
#include <optional>

#include "tools/pack/art/part1/emblem.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/kit.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

// Distance in pixels from (x, y) to (cx, cy) on the 256 x 256 torus.
int32_t torusDistance(int x, int y, int cx, int cy) {
    int dx = std::abs(x - cx), dy = std::abs(y - cy);
    dx = std::min(dx, 256 - dx);
    dy = std::min(dy, 256 - dy);
    return int32_t(isqrt(uint64_t(dx * dx + dy * dy)));
}

std::optional<Image> paintPlaneTile(int detail) {
    if (detail > 4) return std::nullopt;
    Image image(256, 256);
    part1::applyNorvaEmblemPalette(image);
    constexpr int Big = 92, Small = 34;
    const int bandWidth = 6 << std::min(detail, 2);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int32_t toBig = torusDistance(x, y, 128, 128) - Big;
            const int32_t toSmall = torusDistance(x, y, 0, 0) - Small;
            const int32_t near = std::max(0, std::min(toBig, toSmall));
            // Bright rings hugging each emblem, fading out in flat bands.
            int v = std::max(4, 34 - near / bandWidth * 5);
            if (near < 3) v = 52;
            // A faint diagonal lattice ties the field together.
            if (detail < 3 && ((x + y) & 31) == 0) v += 6;
            if (detail < 3 && ((x - y) & 31) == 0) v += 6;
            image.at(x, y) = uint8_t(part1::EmblemBackground + std::clamp(v, 1, 63));
        }
    part1::drawNorvaEmblem(image, 128, 128, Big, true);
    part1::drawNorvaEmblem(image, 0, 0, Small, true);
    part1::drawNorvaWordmark(image, 128, 232, 3, true);
    return image;
}

void studPalette(Image& image) {
    paletteGradient(image, 0, 63, {{10, 0, 0}, {120, 14, 6}, {230, 90, 10}, {255, 210, 80}, {255, 255, 220}});
    paletteGradient(image, 64, 127, {{0, 4, 16}, {10, 50, 130}, {40, 150, 230}, {160, 230, 255}, {245, 255, 255}});
    paletteGradient(image, 128, 191, {{0, 10, 0}, {20, 90, 10}, {110, 200, 30}, {210, 255, 120}, {250, 255, 230}});
    paletteGradient(image, 192, 255, {{14, 0, 10}, {110, 10, 70}, {220, 60, 150}, {255, 170, 220}, {255, 245, 250}});
}

std::optional<Image> paintDemo3(int detail) {
    if (detail > 20) return std::nullopt;
    Image image(256, 256);
    studPalette(image);
    const int levels = std::max(8, 64 - 3 * detail);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int tx = x / 32, ty = y / 32;            // square of an 8 x 8 board
            const int ramp = ((tx + ty) & 1) + 2 * (((tx / 2) + (ty / 2)) & 1);  // four colours
            const int ux = x % 32 - 16, uy = y % 32 - 16;  // -16..15 within the square
            // A dome: light from the upper left on a sphere cap of radius 15, on a bevelled base.
            const int64_t r2 = int64_t(ux) * ux + int64_t(uy) * uy;
            int32_t light;
            if (r2 < 13 * 13) {
                const int64_t nz = isqrt(uint64_t(14 * 14 * 256 - r2 * 256));  // x16
                const int64_t lambert = (-ux * 16 * 9 - uy * 16 * 10 + nz * 12) * 65536 / (17 * 16 * 14);
                light = int32_t(std::clamp<int64_t>(lambert, 0, 65535));
                if ((ux + 5) * (ux + 5) + (uy + 5) * (uy + 5) < 9) light = 65535;  // the glint
            } else {
                // The flat square: brighter on its upper-left rim, darker on the lower right.
                light = 22000;
                if (ux < -13 || uy < -13) light = 40000;
                if (ux > 13 || uy > 13) light = 9000;
                if (r2 < 15 * 15) light = 6000;  // the dome's shadow ring
            }
            if (ux == -16 || uy == -16) light = 0;  // seams
            light = light * levels / 65536 * 65536 / levels;
            image.at(x, y) = uint8_t(ramp * 64 + int(int64_t(light) * 63 / 65535));
        }
    return image;
}

Bytes makePlaneTile() { return fitFgd(paintPlaneTile, 45149, "aragga4_.fgd"); }
Bytes makeDemo3() { return fitFgd(paintDemo3, 51583, "demo3.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 28, "aragga4_.fgd", makePlaneTile);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 29, "demo3.fgd", makeDemo3);

}  // namespace pack::art::part2
