// heli.fgd: the valley the helicopter rises from: a clear sky with a few clouds, snow-capped
// grey mountains whose slopes overlap, nearer ones in front, green hills below them and golden
// fields in front.
//
// Palette: four ramps of 64, dark to bright, one per base colour a lit mesh can use:
//   0-63 steel grey (the mountains, the helicopter's metal), 64-127 olive green (the hills, its
//   markings), 128-191 sky blue (the sky, its glass), 192-255 amber (the fields in the ramp's
//   darker half, its paint lit up the whole ramp, so it stands out against the hills). The
//   fields are drawn in flat bands, since every lone value of C0h or more costs two bytes.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {
namespace {

constexpr int Width = 320, Height = 200;
constexpr uint32_t Seed = 0x4E11u;

}  // namespace

std::optional<Image> renderHeliLandscape(int detail) {
    if (detail > 4) return std::nullopt;
    const int q = 1 + detail;  // shading quantum: coarser levels give longer runs
    auto shade = [&](int base, double v) { return static_cast<uint8_t>(base + clampInt(roundInt(v / q) * q, 1, 63)); };
    Image image(Width, Height);
    gradient(image, 0, 64, {{6, 8, 14}, {60, 66, 82}, {140, 146, 162}, {250, 252, 255}});
    gradient(image, 64, 64, {{4, 10, 2}, {40, 70, 20}, {110, 150, 50}, {220, 240, 150}});
    gradient(image, 128, 64, {{4, 10, 40}, {30, 80, 170}, {110, 170, 230}, {240, 250, 255}});
    gradient(image, 192, 64, {{24, 10, 2}, {124, 62, 16}, {226, 146, 36}, {255, 212, 104}, {255, 246, 220}});

    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) image.at(x, y) = static_cast<uint8_t>(128 + 22 + y * 30 / 120);

    // Clouds: soft white heaps, flat-bottomed.
    for (int y = 8; y < 70; ++y)
        for (int x = 0; x < Width; ++x) {
            const double n = tileFbm(x, y * 2.2, 512, 6, 4, 0.5, Seed + 9);
            const double c = n - 0.56 - (y - 40) * (y - 40) / 5000.0;
            if (c > 0) image.at(x, y) = shade(128, 50.0 + c * 70.0);
        }

    // Peaks: each a ridge rising to an apex; the skyline is the highest ridge over each column.
    struct Peak {
        int x, top, left, right;  // apex column and row; pixels of drop per column to each side (x 8)
        int depth;                // nearer mountains have smaller depths
        double lean;              // columns the lit side's edge moves right per row below the apex
    };
    std::vector<Peak> peaks;
    for (int k = 0; k < 9; ++k) {
        const uint32_t h = hash3(k, 1, Seed);
        peaks.push_back({-20 + k * 44 + static_cast<int>(h % 30u), 62 + static_cast<int>((h >> 8) % 34u),
                         5 + static_cast<int>((h >> 16) % 6u), 6 + static_cast<int>((h >> 20) % 7u),
                         static_cast<int>(hash3(k, 2, Seed) % 1000u), -0.2 + 0.15 * static_cast<int>((h >> 24) % 5u)});
    }
    std::vector<int> hillTop(Width);
    for (int x = 0; x < Width; ++x) hillTop[x] = 138 - roundInt(26.0 * (tileFbm(x, 0, 640, 4, 4, 0.5, Seed + 2) - 0.3));
    // A far range of hazy blue behind, in the sky's ramp.
    for (int x = 0; x < Width; ++x) {
        const int top = 104 - roundInt(30.0 * tileFbm(x, 0, 640, 8, 3, 0.5, Seed + 8));
        for (int y = top; y < 150; ++y) image.at(x, y) = static_cast<uint8_t>(128 + 40 - (y - top) / 8);
    }
    for (int x = 0; x < Width; ++x) {
        for (int y = 40; y < 150; ++y) {
            // Of the ridges above this pixel the nearest mountain's owns it, so nearer slopes cut
            // across the ones behind them.
            int owner = -1, best = 0, nearest = 1 << 20;
            for (size_t k = 0; k < peaks.size(); ++k) {
                const Peak& p = peaks[k];
                const int d = x - p.x;
                const int ridge = p.top + (d < 0 ? -d * p.left : d * p.right) / 8 +
                                  roundInt(5.0 * (tileFbm(x, k * 7.0, 640, 40, 2, 0.5, Seed + 1) - 0.5));
                if (ridge <= y && p.depth < nearest) {
                    nearest = p.depth;
                    best = ridge;
                    owner = static_cast<int>(k);
                }
            }
            if (owner < 0) continue;
            const Peak& p = peaks[size_t(owner)];
            const double n = tileFbm(x * 1.0, y * 1.5, 640, 20, 3, 0.55, Seed + 3);
            // The spur from the summit leans as it comes down; gullies fan out from the summit.
            const double below = y - p.top + 6.0;
            const bool litSide = x < p.x + (y - p.top) * p.lean + 3.0 * (n - 0.5);
            double fan = (x - p.x) / below * 3.0 + n * 0.5;
            fan -= floorInt(fan);
            double v = (litSide ? 38.0 : 17.0) + (n - 0.5) * 18.0 - (y - best) * 0.10;
            if (fan < 0.07 && y - best > 8) v -= litSide ? 8.0 : 4.0;
            // Snow on the upper part of each peak, ragged at its lower edge.
            if (y < p.top + 20 + roundInt(10.0 * (n - 0.5) * 2.0) && y < 96) v = litSide ? 60.0 : 44.0 + (n - 0.5) * 8.0;
            image.at(x, y) = shade(0, v);
        }
    }
    // Hills: rolling green, lighter on their crests, darker in the folds.
    for (int x = 0; x < Width; ++x)
        for (int y = hillTop[x]; y < 176; ++y) {
            const double n = tileFbm(x * 1.0, y * 3.0, 640, 10, 4, 0.5, Seed + 5);
            double v = 40.0 - (y - hillTop[x]) * 0.5 + (n - 0.5) * 30.0;
            if (y - hillTop[x] < 2) v += 10.0;
            image.at(x, y) = shade(64, v);
        }
    // Trees along the hills: dark round crowns, lit on their upper left.
    const int trees = detail >= 3 ? 30 : 90;
    for (int t = 0; t < trees; ++t) {
        const uint32_t h = hash3(t, 11, Seed);
        const int tx = static_cast<int>(h % 320u);
        const int ty = hillTop[size_t(tx)] + 5 + static_cast<int>((h >> 9) % 30u);
        const int r = 2 + static_cast<int>((h >> 17) % 3u) + (ty - 130) / 14;
        for (int y = ty - r; y <= ty + r; ++y)
            for (int x = tx - r; x <= tx + r; ++x) {
                if (x < 0 || x >= Width || y < 0 || y >= 176) continue;
                const int dx = x - tx, dy = y - ty;
                if (dx * dx + dy * dy > r * r) continue;
                image.at(x, y) = shade(64, (dx + dy < -r / 2) ? 30.0 : 12.0);
            }
    }
    // The plain: fields of sand and stubble in perspective, running to the foot of the hills.
    for (int y = 170; y < Height; ++y) {
        const int edge = 172 + roundInt(4.0 * tileNoise(0, y * 0.3, 64, Seed + 6));
        for (int x = 0; x < Width; ++x) {
            if (y < edge) continue;
            const int lane = floorInt((x - 160.0) * 3.0 / (y - 150.0));
            const int band = floorInt(900.0 / (y - 150.0));
            const uint32_t field = hash3(lane, band, Seed + 12) % 3u;
            int v = 15 + (y - 170) / 3 + static_cast<int>(field) * 5;
            image.at(x, y) = static_cast<uint8_t>(192 + clampInt(v, 1, 63));
        }
    }
    return image;
}

namespace {
Bytes makeHeli() { return fitFgd(renderHeliLandscape, 35266, "heli.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 21, "heli.fgd", makeHeli);

}  // namespace pack::art::part1
