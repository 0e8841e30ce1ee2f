// textu3.fgd and textu2.pal: the textured rings' tunnel wall and its shade table.
//
// The scene never shows the texture whole. Joint r (ring r to ring r + 1) shows 52 rows from
// r x 511 / 10, and each of its sixteen quadrilaterals 86 columns from k x 128; rings 0-4 read the
// texture turned by half a turn. So the wall is five bands of 51 rows (0-50, 51-101, 102-152,
// 153-203, 204-255), each seen twice along the tunnel (rings 4 and 5 show the first band, 3 and 6
// the second, ... 0 and 9 the last), and a quadrilateral shows columns 0-85 or 128-213 of a band
// (columns 42-127 or 170-255 in the turned half). The wall is built on that: every band is a row of
// six plates of 42-43 columns, whose edges fall on the edges of the quadrilaterals of both halves,
// framed by dark seams, and the rows where two bands meet are ring lines (a black groove with a
// bright lip). Each band has its own motif and colours, so the rings read as they fly:
//   0-50     gold and black hazard stripes
//   51-101   riveted steel plates
//   102-152  a ring of cyan lamps in dark gunmetal
//   153-203  copper plates with round vents
//   204-255  violet plates crossed by a magenta light strip that runs round the tunnel
// Every motif is mirror-symmetric in rows and columns about its plate, so the turned half reads
// the same. Values stay below C0h (one byte each); the flat seams and grooves give the runs that
// bring the picture inside its budget.
//
// Palette: 0 black; five ramps, dark to bright: 1-40 steel, 41-80 copper, 81-120 cyan glow up to
// white, 121-160 gold, 161-191 violet to pink.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/shade_table.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {
namespace {

constexpr int Size = 256, BandRows = 51, Bands = 5;
constexpr uint32_t Seed = 0x7E37u;

struct Ramp {
    int first, count;
};
constexpr Ramp Steel{1, 40}, Copper{41, 40}, Glow{81, 40}, Gold{121, 40}, Violet{161, 31};

void tunnelPalette(Image& image) {
    gradient(image, Steel.first, Steel.count, {{4, 6, 10}, {24, 32, 48}, {74, 90, 116}, {150, 168, 190}, {236, 244, 252}});
    gradient(image, Copper.first, Copper.count, {{8, 2, 0}, {60, 20, 6}, {150, 68, 26}, {226, 146, 76}, {255, 232, 190}});
    gradient(image, Glow.first, Glow.count, {{0, 8, 16}, {0, 56, 86}, {0, 156, 196}, {110, 236, 255}, {255, 255, 255}});
    gradient(image, Gold.first, Gold.count, {{10, 6, 0}, {86, 56, 0}, {214, 156, 16}, {255, 220, 84}, {255, 250, 214}});
    gradient(image, Violet.first, Violet.count, {{8, 0, 16}, {52, 10, 84}, {150, 40, 172}, {255, 108, 226}, {255, 232, 255}});
}

// A level 0..1000 of a ramp as its palette index.
uint8_t on(Ramp ramp, int level) { return static_cast<uint8_t>(ramp.first + clampInt(level, 0, 1000) * (ramp.count - 1) / 1000); }

// Where a texel lies: its band, its row inside the band, its plate and its column on the plate.
struct Place {
    int band = 0, v = 0, height = 0;  // row v of `height` rows
    int plate = 0, u = 0, width = 0;  // column u of `width` columns
};

// Plates start at the columns where quadrilaterals of one half or the other start or end.
constexpr int PlateStarts[7] = {0, 43, 86, 128, 171, 214, 256};

Place placeOf(int x, int y) {
    Place p;
    p.band = y / BandRows < Bands ? y / BandRows : Bands - 1;
    p.v = y - p.band * BandRows;
    p.height = p.band == Bands - 1 ? Size - p.band * BandRows : BandRows;
    while (x >= PlateStarts[p.plate + 1]) ++p.plate;
    p.u = x - PlateStarts[p.plate];
    p.width = PlateStarts[p.plate + 1] - PlateStarts[p.plate];
    return p;
}

// Distance from the nearest plate edge, in rows and in columns (0 on the edge itself).
int edgeV(const Place& p) { return p.v < p.height - 1 - p.v ? p.v : p.height - 1 - p.v; }
int edgeU(const Place& p) { return p.u < p.width - 1 - p.u ? p.u : p.width - 1 - p.u; }

// Bevel light of a raised plate inset by `inset` texels with a rim `rim` wide: +1 on the rims that
// face the light, -1 on the others, 0 on the face. Light comes along the ring lines from both
// sides, so the turned half is lit alike.
int bevel(const Place& p, int inset, int rim) {
    const int ev = edgeV(p) - inset, eu = edgeU(p) - inset;
    if (ev < 0 || eu < 0) return 0;
    if (ev < rim && ev <= eu) return p.v < p.height / 2 ? 1 : -1;
    if (eu < rim) return -1;
    return 0;
}

// A faint brushed grain along the rings, -1000..1000; the detail level calms it.
int grain(int x, int y, int detail) {
    if (detail >= 4) return 0;
    const double n = tileFbm(x * 0.25, y * 2.0, Size, 16, 2, 0.5, Seed);
    return roundInt((n - 0.5) * 2000.0) >> detail;
}

bool onRingLine(const Place& p) { return p.v == 0 || p.v == p.height - 1; }

uint8_t hazard(const Place& p, int x, int y, int detail) {
    if (edgeU(p) == 0) return 0;
    // Stripes 15 texels wide that lean the same way after half a turn.
    const bool dark = (x + y) % 30 < 15;
    const int b = bevel(p, 1, 2);
    if (b != 0) return on(Gold, b > 0 ? 960 : 300);
    if (dark) return on(Gold, 40 + grain(x, y, detail) / 40);
    return on(Gold, 720 - edgeV(p) * 4 + grain(x, y, detail) / 12);
}

uint8_t steel(const Place& p, int x, int y, int detail) {
    if (edgeU(p) == 0) return on(Steel, 30);
    const int b = bevel(p, 1, 3);
    if (b != 0) return on(Steel, b > 0 ? 980 : 180);
    // Rivets in the four corners of the face: a lit dome with a dark rim.
    const int du = edgeU(p) - 7, dv = edgeV(p) - 7;
    const int r2 = du * du + dv * dv;
    if (r2 <= 4) return on(Steel, 990 - r2 * 60);
    if (r2 <= 9) return on(Steel, 120);
    // The face: brighter in the middle of the band, darkening towards the ring lines.
    return on(Steel, 420 + edgeV(p) * 14 + grain(x, y, detail) / 10);
}

uint8_t lamps(const Place& p, int x, int y, int detail) {
    if (edgeU(p) == 0) return on(Steel, 0);
    // A rounded lamp in the middle of each plate: white core, cyan glass, a dark frame.
    const int du = edgeU(p), dv = edgeV(p);
    const int inU = du - 7, inV = dv - 13;  // >= 0 inside the lamp
    if (inU >= 0 && inV >= 0 && !(inU == 0 && inV == 0)) {
        const int depth = inU < inV ? inU : inV;
        return on(Glow, 560 + depth * 90);
    }
    if (inU >= -2 && inV >= -2) return on(Steel, 40);
    // Gunmetal ribs along the ring, two texels apart, for the eye to follow.
    const int rib = (dv & 3) == 1 ? 120 : 0;
    return on(Steel, 170 + rib + grain(x, y, detail) / 12);
}

uint8_t copper(const Place& p, int x, int y, int detail) {
    if (edgeU(p) == 0) return on(Copper, 20);
    const int b = bevel(p, 1, 3);
    if (b != 0) return on(Copper, b > 0 ? 960 : 200);
    // A round vent: a dark collar with a bright lip round slots of shadow.
    const int du = 2 * p.u - (p.width - 1), dv = 2 * p.v - (p.height - 1);  // twice the offset
    const int r2 = du * du + dv * dv;  // (2 x distance)^2
    if (r2 < 24 * 24) return ((p.v - p.height / 2) & 3) == 0 ? on(Copper, 60) : on(Copper, 520 + (24 * 24 - r2) / 2);
    if (r2 < 28 * 28) return on(Copper, 100);
    if (r2 < 32 * 32) return on(Copper, 900);
    return on(Copper, 560 + grain(x, y, detail) / 10);
}

uint8_t violet(const Place& p, int x, int y, int detail) {
    // The light strip runs across the seams: a ring of light round the tunnel.
    const int fromMiddle = p.v - (p.height - 1) / 2;
    const int strip = fromMiddle < 0 ? -fromMiddle : fromMiddle;
    if (strip <= 3) return on(Violet, 1000 - strip * 110);
    if (strip <= 5) return on(Violet, 200);
    if (edgeU(p) == 0) return on(Violet, 0);
    const int b = bevel(p, 1, 2);
    if (b != 0) return on(Violet, b > 0 ? 720 : 120);
    return on(Violet, 330 + grain(x, y, detail) / 12);
}

}  // namespace

std::optional<Image> renderTunnelTexture(int detail) {
    if (detail > 4) return std::nullopt;
    Image image(Size, Size);
    tunnelPalette(image);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const Place p = placeOf(x, y);
            uint8_t value;
            if (onRingLine(p)) {
                value = 0;
            } else {
                switch (p.band) {
                    case 0: value = hazard(p, x, y, detail); break;
                    case 1: value = steel(p, x, y, detail); break;
                    case 2: value = lamps(p, x, y, detail); break;
                    case 3: value = copper(p, x, y, detail); break;
                    default: value = violet(p, x, y, detail); break;
                }
            }
            image.at(x, y) = value;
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
