// The road scene's pictures. "froad" is the planet picture behind the road and the car: deep
// space with a violet nebula, a banded orange giant with its ring in the upper left, a small ice
// moon, and low in the middle the white-cyan glare the road pours out of. Its palette holds
// 0 black, 1-31 space, 32-63 the planet, 64-95 the road's steel, 96-127 neon cyan (stars, glare,
// the road's lights), and for the car four ramps of 32, matching its faces: red body 128, dark
// glass 160, black rubber 192, amber lamps 224. "road.fgd" is the road surface in that palette's
// first half: steel plates with grooves, rivets and a dashed neon line down each; "road.pal"
// shades it through the palette.
#include <algorithm>
#include <optional>

#include "tools/pack/art/palette.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/kit.h"
#include "tools/pack/art/shade_table.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

constexpr int Space = 1, Planet = 32, Steel = 64, Neon = 96;

void roadPalette(Image& image) {
    image.setColour(0, 0, 0, 0);
    paletteGradient(image, 1, 31, {{2, 2, 10}, {10, 8, 40}, {40, 16, 80}, {96, 40, 130}, {170, 110, 200}});
    paletteGradient(image, 32, 63, {{6, 2, 2}, {70, 20, 8}, {160, 62, 20}, {230, 140, 60}, {255, 226, 170}});
    paletteGradient(image, 64, 95, {{6, 8, 14}, {40, 48, 66}, {100, 112, 136}, {180, 190, 210}, {240, 244, 250}});
    paletteGradient(image, 96, 127, {{0, 16, 24}, {0, 80, 110}, {20, 180, 220}, {140, 240, 255}, {255, 255, 255}});
    // The car: each ramp from a face seen edge-on (first index) to one facing the viewer (last).
    paletteGradient(image, 128, 159, {{14, 0, 2}, {70, 4, 8}, {140, 12, 16}, {200, 24, 24}, {236, 44, 34}, {255, 96, 74}});
    paletteGradient(image, 160, 191, {{2, 4, 8}, {8, 12, 22}, {16, 26, 44}, {34, 54, 84}, {100, 140, 190}});
    paletteGradient(image, 192, 223, {{0, 0, 0}, {6, 6, 8}, {16, 16, 20}, {30, 30, 34}, {58, 58, 64}});
    paletteGradient(image, 224, 255, {{30, 10, 0}, {140, 60, 0}, {240, 150, 20}, {255, 210, 80}, {255, 250, 210}});
}

int32_t dist16(int64_t dx, int64_t dy) { return int32_t(isqrt(uint64_t(dx * dx + dy * dy))); }

int rampAt(int first, int count, int32_t light) {
    return first + int(int64_t(std::clamp(light, 0, 65535)) * count / 65536);
}

std::optional<Image> paintFroad(int detail) {
    if (detail > 20) return std::nullopt;
    Image image(320, 200);
    roadPalette(image);
    const int spaceLevels = std::max(4, 31 - detail);   // nebula bands
    const int planetLevels = std::max(6, 32 - detail);  // planet shading steps
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Space: a nebula brightening towards the glare at the road's far end (160, 66).
            const int32_t gd = dist16((x - 160) * 16, (y - 66) * 16 * 2);
            const int32_t haze = tileFractal(x * 2, y * 3, 128, 8, 3, 91);
            int32_t neb = (65536 - smoothStep(0, 260 * 16, gd)) * 7 / 10;
            neb = int32_t(int64_t(neb) * (22000 + haze) / 65536);
            neb = std::clamp(neb + (haze - 32768) / 6, 0, 65535);
            neb = neb * spaceLevels / 65536 * 65536 / spaceLevels;
            int v = Space + int(int64_t(neb) * 30 / 65536);

            // Stars: sparse, a few with a small cross.
            const uint32_t h = hash32(uint32_t(x), uint32_t(y), 3);
            if (h % 131 == 0) v = Neon + 6 + int(h >> 28);
            const uint32_t hb = hash32(uint32_t(x / 24), uint32_t(y / 24), 4);
            const int bx = int(x / 24) * 24 + 4 + int(hb % 16), by = int(y / 24) * 24 + 4 + int((hb >> 4) % 16);
            if ((hb >> 8) % 5 == 0) {
                const int ax = std::abs(x - bx), ay = std::abs(y - by);
                if ((ax == 0 && ay <= 2) || (ay == 0 && ax <= 2)) v = Neon + 31 - 6 * (ax + ay);
            }

            // The glare where the road comes from: a white core and a long horizontal streak.
            if (gd < 30 * 16) v = std::max(v, Neon + 31 - int(int64_t(gd) * 24 / (30 * 16)));
            const int32_t streak = std::abs(y - 66) * 16 * 12 + std::abs(x - 160) * 16 / 2;
            if (streak < 90 * 16) v = std::max(v, Neon + 8 + int(int64_t(90 * 16 - streak) * 23 / (90 * 16)));

            // Ice moon, upper right, lit from the lower left (the glare).
            const int32_t md = dist16((x - 262) * 16, (y - 34) * 16);
            if (md < 15 * 16) {
                const int32_t lit = 65536 - smoothStep(-16 * 16, 14 * 16, ((x - 262) - (y - 34)) * 12);
                v = Neon + 1 + int(int64_t(lit) * 20 / 65536);
            }

            // The giant: centre (78, 52), radius 50, lit from the lower right (the glare), banded.
            const int dx = x - 78, dy = y - 52;
            const int32_t pd = dist16(dx * 16, dy * 16);
            // Ring: a tilted ellipse; the half behind the planet is hidden by it.
            const int64_t rx = (int64_t(dx) * 58 + int64_t(dy) * 27) / 64;
            const int64_t ry = (int64_t(dy) * 58 - int64_t(dx) * 27) * 3 / 64;
            const int32_t rd = dist16(rx * 16, ry * 16);
            const bool ringFront = ry > 0;
            const bool onRing = rd > 62 * 16 && rd < 80 * 16 && !(rd > 70 * 16 && rd < 72 * 16);
            if (pd < 50 * 16 && !(onRing && ringFront)) {
                // Lambert-like light from the lower right, bands swirled by noise.
                const int32_t lit = smoothStep(-52 * 16, 44 * 16, (dx * 10 + dy * 6));
                const int32_t swirl = tileFractal(x * 3, y * 12, 128, 4, 2, 17) - 32768;
                const int32_t band = sin16(dy * 4096 / 11 + swirl / 24) / 7;
                const int32_t rim = smoothStep(36 * 16, 50 * 16, pd) / 3;  // darker limb
                int32_t light = std::clamp(int32_t(int64_t(lit) * 56000 / 65536) + band - rim + 6000, 0, 65535);
                light = light * planetLevels / 65536 * 65536 / planetLevels;
                v = rampAt(Planet, 32, light);
            } else if (pd < 53 * 16 && !(onRing && ringFront)) {
                v = std::max(v, Neon + 2 + (53 * 16 - pd) / 8);  // thin atmosphere
            }
            if (onRing && (ringFront || pd >= 50 * 16)) {
                // Pale ice and dust, lit like the planet; darker on the far left.
                const int32_t shade = 50000 + int32_t(std::clamp<int64_t>(rx * 300, -24000, 12000));
                v = rampAt(Planet, 32, shade + ((rd / 16) % 4) * 1800);
            } else if (pd < 50 * 16 && ringFront && rd >= 80 * 16 && rd < 84 * 16) {
                v = rampAt(Planet, 32, 4000);  // the ring's shadow on the cloud tops
            }
            image.at(x, y) = uint8_t(v);
        }
    return image;
}

// The road texture: 128 columns per plate across (quads show columns 0-85 and 128-213), five
// plates per 256 rows down the road (one per band between rings).
std::optional<Image> paintRoad(int detail) {
    if (detail > 12) return std::nullopt;
    Image image(256, 256);
    roadPalette(image);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int u = x & 127;                // across the plate, visible 0..85
            const int p = (y * 5) & 255;          // along the plate, 0..255 = 51.2 rows
            const int along = p / 5;              // 0..51 rows
            const int32_t grain = tileFractal(x * 4, y, 64, 4, 3, 57);
            int32_t light = 24000 + (grain - 32768) * (12 - detail) / 36;
            // Plate bevels: lit edge first, shadowed edge last, across and along.
            if (u < 3 || along < 2) light = 46000;
            if ((u >= 83 && u <= 85) || along >= 49) light = 9000;
            if (u > 85) light = 5000;  // never shown
            int v = rampAt(Steel, 32, light);
            // Rivets near the plate corners.
            for (const int cu : {8, 77})
                for (const int cv : {8, 43}) {
                    const int du = u - cu, dv = along - cv;
                    if (du * du + dv * dv <= 4) v = (du + dv < 0) ? Steel + 28 : Steel + 6;
                }
            // The neon dash down the middle, with a glow around it.
            const int mid = std::abs(u * 2 - 85);  // 0 at the middle, in half columns
            const bool dash = along >= 10 && along < 40;
            if (dash && mid <= 5) v = Neon + 31 - mid;
            else if (dash && mid <= 13) v = Neon + 12 - (mid - 6);
            image.at(x, y) = uint8_t(v);
        }
    return image;
}

Bytes makeFroad() { return fitFgd(paintFroad, 30312, "froad.fgd"); }
Bytes makeRoad() { return fitFgd(paintRoad, 66051, "road.fgd"); }

Bytes makeRoadShades() {
    Image palette(1, 1);
    roadPalette(palette);
    return buildShadeTable(palette.palette, {.bright = {255, 255, 255}, .searchFirst = 0, .searchCount = 256});
}

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 16, "froad.fgd", makeFroad);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 26, "road.fgd", makeRoad);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 27, "road.pal", makeRoadShades);

}  // namespace pack::art::part2
