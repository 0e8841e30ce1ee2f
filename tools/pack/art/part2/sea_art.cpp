// The voxel sea: "mar.dat", a height map of long rolling swells crossed by shorter waves and a
// little chop, every wave a whole number of periods across the map so that it tiles; and
// "voxel.fgd", whose only use is its palette: black through deep navy and slate blue to
// blue-grey foam and white (the scene colours the water by height and slope, 100..225 mostly).
#include "tools/pack/art/part2/sea_art.h"

#include <algorithm>
#include <optional>

#include "tools/pack/art/part2/kit.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

struct Wave {
    int kx, ky;     // whole periods across the map in x and y
    int amplitude;  // height units
    int phase;      // 1/4096 turn
};
// Long swells from one side, a cross swell, and shorter waves on top.
constexpr Wave Waves[] = {
    {2, 7, 34, 0}, {-5, 9, 24, 900}, {9, 4, 16, 2100}, {4, -15, 10, 3000}, {17, 11, 6, 1500}, {-23, 14, 4, 400},
};

std::optional<Image> paintVoxel(int detail) {
    if (detail > 0) return std::nullopt;
    Image image(320, 200);  // every pixel colour 0
    paletteGradient(image, 0, 255,
                    {{0, 0, 0}, {4, 10, 30}, {14, 40, 90}, {30, 86, 150}, {80, 150, 200}, {160, 205, 230},
                     {225, 240, 248}, {255, 255, 255}});
    return image;
}

Bytes makeVoxel() { return fitFgd(paintVoxel, 3172, "voxel.fgd"); }

}  // namespace

Bytes makeSeaHeights() {
    Bytes map(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int64_t h = 0;
            for (const Wave& w : Waves) {
                // A sharpened sine: crests narrower than troughs, as on real swell.
                const int32_t s = sin16((w.kx * x + w.ky * y) * 16 + w.phase);  // +-65536
                const int32_t crest = (s + 65536) / 2;                           // 0..65536
                const int32_t sharp = int32_t(int64_t(crest) * crest / 65536);  // 0..65536
                h += int64_t(w.amplitude) * (sharp * 2 - 65536) / 65536;
            }
            const int32_t chop = tileFractal(x, y, 32, 8, 3, 71) - 32768;
            const int32_t height = 126 + int32_t(h) + chop / 2200;
            map[size_t(y) * 256 + size_t(x)] = uint8_t(std::clamp(height, 2, 250));
        }
    return map;
}

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 18, "mar.dat", makeSeaHeights);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 19, "voxel.fgd", makeVoxel);

}  // namespace pack::art::part2
