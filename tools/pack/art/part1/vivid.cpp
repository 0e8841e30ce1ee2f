// vivid735.fgd: the texture the vivid scene twirls. Interfering waves of whole periods across the
// 256 x 256 tile (so it repeats seamlessly), their sum mapped to a rainbow that runs round twice,
// with bright ribs every twelve steps: twirled, the contours become spiralling neon bands.
// Values 0..191 only (literals stay one byte); 192-255 are unused black.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {
namespace {

constexpr int Size = 256, Levels = 192;

// A fully saturated hue, 0..1 round the wheel, piecewise linear.
Rgb hue(double h) {
    h -= floorInt(h);
    const double s = h * 6.0;
    const int sector = floorInt(s);
    const double f = s - sector;
    const int up = roundInt(255.0 * f), down = 255 - up;
    switch (sector) {
        case 0: return {255, static_cast<uint8_t>(up), 0};
        case 1: return {static_cast<uint8_t>(down), 255, 0};
        case 2: return {0, 255, static_cast<uint8_t>(up)};
        case 3: return {0, static_cast<uint8_t>(down), 255};
        case 4: return {static_cast<uint8_t>(up), 0, 255};
        default: return {255, 0, static_cast<uint8_t>(down)};
    }
}

void vividPalette(Image& image) {
    for (int i = 0; i < Levels; ++i) {
        const Rgb c = hue(static_cast<double>(i) * 2.0 / Levels);
        // Ribs: brightness rises over each group of twelve and falls back at its end.
        const int k = i % 12;
        const int level = k < 9 ? 110 + k * 18 : 256 - (k - 8) * 40;
        auto scale = [&](uint8_t v) { return static_cast<uint8_t>(clampInt(v * level / 256 + (k == 8 ? 40 : 0), 0, 255)); };
        image.setColour(i, scale(c.r), scale(c.g), scale(c.b));
    }
}

}  // namespace

std::optional<Image> renderVivid(int detail) {
    if (detail > 6) return std::nullopt;
    const int q = 1 + detail;
    Image image(Size, Size);
    vividPalette(image);
    constexpr double Turn = 2.0 * Pi / Size;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const double f = dsin(Turn * 2 * x + 1.3 * dsin(Turn * 3 * y)) + dsin(Turn * 3 * y + 1.1 * dsin(Turn * 2 * x)) +
                             0.8 * dsin(Turn * (x + 2 * y)) + 0.6 * dsin(Turn * (3 * x - y));
            // f spans about -3.4 .. 3.4; the palette wraps, so the bands repeat.
            double t = (f + 4.0) * 0.16;
            t -= floorInt(t);
            const int v = (static_cast<int>(t * Levels) / q) * q;
            image.at(x, y) = static_cast<uint8_t>(clampInt(v, 0, Levels - 1));
        }
    return image;
}

namespace {
Bytes makeVivid() { return fitFgd(renderVivid, 47981, "vivid735.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 7, "vivid735.fgd", makeVivid);

}  // namespace pack::art::part1
