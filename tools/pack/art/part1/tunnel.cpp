// textu3.fgd and textu2.pal: the textured rings' tunnel wall and its shade table.
// The wall is a hull of armour plates (a tiling cell pattern on an 8 x 8 jittered grid): steel
// and copper plates with bevelled rims and a grain of noise, a rivet in each, and glowing cyan
// seams between them. Almost every pixel differs from its neighbour, so values stay below C0h.
// Palette: 0-63 steel, 64-127 copper, 128-191 seam glow, each black to bright; 192-255 a grey
// ramp that gives the shade table neutral dark tones.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/shade_table.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

#include <cmath>

namespace pack::art::part1 {
namespace {

constexpr int Size = 256, Cells = 8, CellSize = Size / Cells;
constexpr uint32_t Seed = 0x7E37u;

void tunnelPalette(Image& image) {
    gradient(image, 0, 64, {{0, 0, 0}, {26, 34, 52}, {82, 100, 128}, {170, 186, 206}, {244, 248, 255}});
    gradient(image, 64, 64, {{0, 0, 0}, {58, 22, 8}, {150, 70, 30}, {222, 150, 84}, {255, 236, 196}});
    gradient(image, 128, 64, {{0, 0, 0}, {0, 40, 60}, {0, 140, 170}, {90, 230, 250}, {255, 255, 255}});
    gradient(image, 192, 64, {{0, 0, 0}, {255, 255, 255}});
}

struct CellPoint {
    double x, y;
};

CellPoint cellPoint(int gx, int gy) {
    const int wx = (gx % Cells + Cells) % Cells, wy = (gy % Cells + Cells) % Cells;
    const uint32_t h = hash3(wx, wy, Seed);
    // The point's own cell, unwrapped, so distances across the texture edge come out right.
    return {gx * CellSize + 6.0 + static_cast<double>(h % 20u), gy * CellSize + 6.0 + static_cast<double>((h >> 8) % 20u)};
}

}  // namespace

std::optional<Image> renderTunnelTexture(int detail) {
    if (detail > 8) return std::nullopt;
    // Higher detail levels calm the grain so neighbouring pixels repeat and runs form.
    const double grain = 14.0 / (1.0 + detail);
    Image image(Size, Size);
    tunnelPalette(image);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const int cx = x / CellSize, cy = y / CellSize;
            double f1 = 1e9, f2 = 1e9;
            CellPoint nearest{0, 0};
            int nearestX = 0, nearestY = 0;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const CellPoint p = cellPoint(cx + ox, cy + oy);
                    const double d = std::sqrt((p.x - px) * (p.x - px) + (p.y - py) * (p.y - py));
                    if (d < f1) {
                        f2 = f1;
                        f1 = d;
                        nearest = p;
                        nearestX = cx + ox;
                        nearestY = cy + oy;
                    } else if (d < f2) {
                        f2 = d;
                    }
                }
            const double edge = (f2 - f1) * 0.5;  // about the distance to the seam
            const uint32_t kind = hash3((nearestX % Cells + Cells) % Cells, (nearestY % Cells + Cells) % Cells, Seed + 7u);
            const int base = (kind % 5u) < 3u ? 0 : 64;
            const double n = tileFbm(px, py, Size, 8, 4, 0.55, Seed + 3u);  // 0..1
            int level;
            if (edge < 1.2) {
                // Seams glow, brighter where the noise swells.
                level = 128 + clampInt(roundInt(34.0 + 28.0 * n + (1.2 - edge) * 6.0), 1, 63);
                image.at(x, y) = static_cast<uint8_t>(level);
                continue;
            }
            double v = 22.0 + (n - 0.5) * grain * 2.0;
            if (edge < 5.0) {
                // Bevel: the rim tilts outward from the plate's middle; light comes from up-left.
                const double dx = px - nearest.x, dy = py - nearest.y;
                const double len = std::sqrt(dx * dx + dy * dy) + 1e-9;
                const double facing = -(dx + dy) / (len * 1.41421356237309505);
                v += facing * 18.0 * (5.0 - edge) / 3.8;
            }
            // The rivet: a small bright dome on the cell point, with a dark ring.
            if (f1 < 3.5) v = 44.0 - f1 * 6.0 - (px - nearest.x + py - nearest.y) * 2.0;
            else if (f1 < 4.6) v = 8.0;
            level = base + clampInt(roundInt(v), 1, 63);
            image.at(x, y) = static_cast<uint8_t>(level);
        }
    }
    return image;
}

Bytes tunnelShadeTable() {
    Image image(1, 1);
    tunnelPalette(image);
    return buildShadeTable(image.palette);
}

namespace {
Bytes makeTexture() { return fitFgd(renderTunnelTexture, 65835, "textu3.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 22, "textu3.fgd", makeTexture);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 23, "textu2.pal", tunnelShadeTable);

}  // namespace pack::art::part1
