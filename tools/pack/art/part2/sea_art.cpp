// The voxel sea: "mar.dat", a height map of two long swells crossed by three shorter waves and a
// little chop, every wave a whole number of periods across the map so that it tiles, stretched
// to the whole height range (the scene averages three samples of it, which flattens the waves);
// and "voxel.fgd", whose only use is its palette: black through deep navy and sea blue to foam
// and white where the water's colours reach (the scene colours a sample about H/2 + 100, less
// the distance, plus the slope: foam from about 150, white from about 185).
#include "tools/pack/art/part2/sea_art.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/pack/art/palette.h"
#include "tools/pack/art/noise.h"
#include "tools/pack/art/paint.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

struct Wave {
    int kx, ky;     // whole periods across the map in x (across the flight) and y (along it)
    int amplitude;  // height units
    int phase;      // 1/4096 turn
};
// Two swells rolling towards the viewer, three shorter waves crossing them.
constexpr Wave Waves[] = {
    {1, 9, 40, 0}, {-2, 7, 30, 900}, {9, 4, 18, 2100}, {-11, 6, 14, 3000}, {15, 12, 10, 1500},
};
constexpr int BaseHeight = 150;
constexpr int LowestHeight = 6, HighestHeight = 250;

std::optional<Image> paintVoxel(int detail) {
    if (detail > 0) return std::nullopt;
    Image image(320, 200);  // every pixel colour 0
    const GradientStop stops[] = {
        {0, {0, 0, 0}},        {180, {2, 8, 28}},       {330, {8, 32, 80}},     {440, {20, 70, 138}},
        {530, {44, 112, 178}}, {590, {110, 172, 214}}, {650, {180, 218, 238}}, {725, {244, 249, 253}},
        {1000, {255, 255, 255}},
    };
    setGradient(image.palette, 0, 256, stops);
    return image;
}

Bytes makeVoxel() { return fitFgd(paintVoxel, 3172, "voxel.fgd"); }

// The sum of the waves and the chop before the stretch.
int32_t rawHeight(int x, int y) {
    int64_t h = 0;
    for (const Wave& w : Waves) {
        // A sharpened sine: crests narrower than troughs, as on real swell.
        const int32_t s = isin((w.kx * x + w.ky * y) * 16 + w.phase);  // +-65536
        const int32_t crest = (s + 65536) / 2;                           // 0..65536
        const int32_t sharp = int32_t(int64_t(crest) * crest / 65536);  // 0..65536
        h += int64_t(w.amplitude) * (sharp * 2 - 65536) / 65536;
    }
    const int32_t chop = tileFractal16(x, y, 8, 32, 3, 71) - 32768;
    return BaseHeight + int32_t(h) + chop / 1000;
}

}  // namespace

Bytes makeSeaHeights() {
    std::array<int32_t, 65536> raw{};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) raw[size_t(y) * 256 + size_t(x)] = rawHeight(x, y);
    const auto [low, high] = std::minmax_element(raw.begin(), raw.end());
    const int32_t lo = *low, span = std::max(1, *high - lo);
    Bytes map(65536);
    for (size_t i = 0; i < map.size(); ++i) {
        // t in 0..65536 over the range, eased upwards (t + t (1 - t) / 3): the broad troughs of
        // the sharpened waves rise towards the middle, the lowest and highest values stay.
        const int64_t t = int64_t(raw[i] - lo) * 65536 / span;
        const int64_t eased = t + t * (65536 - t) / 65536 / 3;
        map[i] = uint8_t(LowestHeight + eased * (HighestHeight - LowestHeight) / 65536);
    }
    return map;
}

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 18, "mar.dat", makeSeaHeights);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 19, "voxel.fgd", makeVoxel);

}  // namespace pack::art::part2
