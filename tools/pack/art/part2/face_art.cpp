// The face warp credits: "pic5.fgd", a portrait of a woman with copper hair against a grey-blue
// backdrop (colour 254, the scene's background); "OOPSUCKS.WAR", nineteen hand-shaped grimaces of
// the 10 x 10 lattice the portrait is drawn through; and the three credit pictures in the
// portrait's palette, their text in the 100 columns that show, on colour 254.
//
// Portrait palette: 0-63 skin, 64-95 hair, 96-127 lips, 128-143 iris, 144-159 clothes,
// 160-191 gold lettering, 192-199 the lettering's outline, 254 backdrop, 255 white.
#include "tools/pack/art/part2/face_art.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tools/pack/art/font.h"
#include "tools/pack/art/part2/kit.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

constexpr int Skin = 0, Hair = 64, Lips = 96, Iris = 128, Clothes = 144, Letters = 160, Outline = 192;
constexpr int Backdrop = 254, White = 255;

void facePalette(Image& image) {
    paletteGradient(image, 0, 63, {{20, 6, 4}, {88, 40, 28}, {162, 96, 70}, {214, 150, 118}, {246, 206, 178}, {255, 240, 226}});
    paletteGradient(image, 64, 95, {{8, 2, 2}, {60, 14, 6}, {130, 44, 14}, {196, 96, 34}, {240, 170, 90}});
    paletteGradient(image, 96, 127, {{30, 4, 8}, {110, 20, 30}, {180, 50, 60}, {230, 110, 110}, {255, 190, 180}});
    paletteGradient(image, 128, 143, {{4, 10, 16}, {20, 70, 90}, {60, 150, 160}, {170, 230, 220}});
    paletteGradient(image, 144, 159, {{4, 6, 14}, {20, 30, 60}, {50, 70, 120}, {110, 130, 180}});
    paletteGradient(image, 160, 191, {{90, 40, 0}, {200, 110, 10}, {250, 200, 60}, {255, 250, 210}});
    paletteGradient(image, 192, 199, {{10, 12, 30}, {30, 36, 70}});
    paletteGradient(image, 200, 253, {{40, 44, 60}, {200, 205, 220}});  // unused
    image.setColour(Backdrop, 92, 108, 136);
    image.setColour(White, 255, 255, 255);
}

int32_t dist16(int64_t dx, int64_t dy) { return int32_t(isqrt(uint64_t(dx * dx + dy * dy))); }

int ramp(int first, int count, int32_t light, int levels) {
    light = std::clamp(light, 0, 65535);
    if (levels < count) light = light * levels / 65536 * 65536 / levels + 32768 / levels;
    return first + std::clamp(int(int64_t(light) * count / 65536), 0, count - 1);
}

// Light on an ellipsoid bump: (dx, dy) in units of its radii, 65536 = 1; light from the upper left.
int32_t ellipsoidLight(int64_t nx, int64_t ny) {
    const int64_t r2 = nx * nx + ny * ny;
    if (r2 >= int64_t(65536) * 65536) return 0;
    const int64_t nz = isqrt(uint64_t(int64_t(65536) * 65536 - r2));
    // Light direction (-0.45, -0.5, 0.74).
    const int64_t lambert = (-29491 * nx - 32768 * ny + 48497 * nz) / 65536;
    return int32_t(std::clamp<int64_t>(lambert, 0, 65536));
}

// The portrait, in painting order: backdrop, hair behind, shoulders, neck, face, features, fringe.
std::optional<Image> paintPic5(int detail) {
    if (detail > 24) return std::nullopt;
    Image image(320, 200);
    facePalette(image);
    const int skinLevels = std::max(6, 64 - 3 * detail), hairLevels = std::max(4, 32 - detail);
    constexpr int Cx = 106;  // the face's middle column
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int v = Backdrop;
            const int dx = x - Cx;
            // Hair mass behind the head, falling to the shoulders.
            const int hairHalf = y < 96 ? int(isqrt(uint64_t(std::max(0, 66 * 66 - (y - 96) * (y - 96) * 66 * 66 / (86 * 86)))))
                                        : 66 - (y - 96) / 8;
            const bool hair = std::abs(dx) < hairHalf && y < 178 - std::abs(dx) / 3;
            auto hairShade = [&](int32_t base) {
                // Streaks along the fall of the hair and a band of shine over the crown.
                const int32_t streak = tileFractal(x * 8 + y * dx / 6, y, 64, 8, 3, 5) - 32768;
                const int32_t crown = dist16(int64_t(dx) * 16, int64_t(y - 96) * 16 * 66 / 86);
                const int32_t shine = 65536 - smoothStep(0, 9 * 16, std::abs(crown - 52 * 16));
                return ramp(Hair, 32, base + streak / 3 + shine / 3, hairLevels);
            };
            if (hair) {
                const int32_t sheen = ellipsoidLight(int64_t(dx) * 65536 / 70, int64_t(y - 80) * 65536 / 100);
                v = hairShade(sheen * 2 / 3 + 4000);
            }
            // Shoulders and a dark jumper.
            const int64_t sx = dx, sy = y - 232;
            if (sx * sx * 100 / (104 * 104) + sy * sy * 100 / (74 * 74) < 100) {
                const int32_t l = ellipsoidLight(sx * 65536 / 104, sy * 65536 / 74);
                v = ramp(Clothes, 16, l + 6000, 16);
            }
            // Neck: a cylinder, shadowed under the jaw.
            if (std::abs(dx) < 22 && y > 126 && y < 172) {
                const int32_t l = ellipsoidLight(int64_t(dx) * 65536 / 23, -12000) * 3 / 4 - std::max(0, 150 - y) * 900;
                v = ramp(Skin, 64, l + 9000, skinLevels);
            }
            // Face: an egg, narrower at the chin.
            const int fy = y - 94;
            const int halfW = fy < 0 ? int(isqrt(uint64_t(std::max(0, 41 * 41 - fy * fy * 41 * 41 / (60 * 60))))) : int(41 - int64_t(fy) * fy * 15 / (52 * 52));
            if (fy > -58 && fy < 52 && std::abs(dx) < halfW) {
                const int32_t l = ellipsoidLight(int64_t(dx) * 65536 / 44, int64_t(fy) * 65536 / 62);
                int32_t light = l + 2000;
                // Cheekbones catch the light; the eye sockets are a little darker.
                const int32_t cheek = 65536 - smoothStep(0, 14 * 16, dist16((std::abs(dx) - 22) * 16, (fy - 14) * 16));
                light += cheek / 10;
                for (const int ex : {-16, 16}) {
                    const int32_t socket = 65536 - smoothStep(4 * 16, 14 * 16, dist16((dx - ex) * 16, (fy + 4) * 20));
                    light -= socket / 6;
                }
                // Nose: a lit ridge and its shadow on the right.
                if (fy > -4 && fy < 20) {
                    const int nxr = dx - 1 - fy / 10;
                    const int32_t fade = smoothStep(-4, 8, fy);  // the ridge rises out of the brow
                    if (nxr >= -3 && nxr < 0) light += 7000 * fade / 65536;
                    if (nxr >= 2 && nxr < 7) light -= (12000 - (nxr - 2) * 2200) * fade / 65536;
                }
                v = ramp(Skin, 64, light, skinLevels);
                // Nostrils.
                for (const int nx : {-6, 7})
                    if (dist16((dx - nx) * 16, (fy - 20) * 24) < 2 * 16 + 8) v = Skin + 8;
            }
            // Eyes: almond shapes with iris, pupil and a catch light; brows above.
            for (const int ex : {-16, 16}) {
                const int ox = dx - ex, oy = y - 90;
                const bool almond = dist16(ox * 16, (oy + 10) * 16) < 14 * 16 && dist16(ox * 16, (oy - 10) * 16) < 14 * 16 &&
                                    std::abs(ox) < 11;
                if (almond) {
                    const int32_t id = dist16(ox * 16, oy * 16);
                    v = oy < -1 ? Skin + 50 : Skin + 58;  // the white, shaded under the lid
                    if (id < 5 * 16 + 8) v = ramp(Iris, 16, 52000 - id * 500 + oy * 2500, 16);
                    if (id < 2 * 16) v = Iris;
                    if (ox == -2 && oy == -2) v = White;
                }
                // Upper lid line and lashes.
                const int lidY = int(-4 + ox * ox / 30);
                if (std::abs(ox) <= 11 && oy == lidY && almond) v = Hair + 2;
                if (std::abs(ox) <= 12 && oy == lidY - 1 && std::abs(ox) >= 3) v = Hair + 3;
                // Brow: an arc, thicker towards the nose.
                const int browY = -13 + (ox * (ex < 0 ? -1 : 1) + 12) * (ox * (ex < 0 ? -1 : 1) + 12) / 70;
                const int thick = ox * (ex < 0 ? -1 : 1) < 0 ? 3 : 2;
                if (ox > -13 && ox < 13 && oy >= browY - thick && oy <= browY) v = Hair + 10 + (oy - browY + thick) * 2;
            }
            // Lips: the upper one a little darker, the lower one lit.
            {
                const int ox = dx, oy = y - 126;
                const int half = 15 - ox * ox / 18;
                if (std::abs(ox) < 15 && oy >= -4 + (std::abs(ox) < 4 ? 1 : 0) && oy < 0 && oy >= -half / 3)
                    v = ramp(Lips, 32, 26000 + ox * 400, 16);
                if (std::abs(ox) < 14 && oy >= 0 && oy <= half / 3 + 1) {
                    const int32_t l = 46000 - oy * 3000 - std::abs(ox) * 900;
                    v = ramp(Lips, 32, l, 16);
                    if (oy == 1 && ox > -6 && ox < 0) v = Lips + 29;  // gloss
                }
                if (std::abs(ox) < 15 && oy == 0) v = Lips + 3;  // the parting
            }
            // Fringe: hair swept over the forehead from the parting on the right.
            const int fringeLow = 72 - (dx + 44) * 30 / 88 - (dx + 44) * (dx + 44) * (88 - (dx + 44)) / 22000;
            if (hair && y < fringeLow && std::abs(dx) < 46) {
                const int32_t sheen = ellipsoidLight(int64_t(dx) * 65536 / 60, int64_t(y - 64) * 65536 / 50);
                v = hairShade(sheen * 3 / 4 + 8000);
            }
            image.at(x, y) = uint8_t(v);
        }
    return image;
}

// --- Credits -------------------------------------------------------------------------------

// One credit: the role word large (21 pixels: three screen pixels per font pixel), the address
// beneath it in two lines of capitals 7 pixels tall, all centred in the 100 columns that show.
constexpr int CreditColumns = 100;

TextStyle creditStyle(int scale, int detail) {
    // The regular cut: the title cut's bold letters make "MUSIC" wider than the 100 columns.
    return TextStyle{.variant = FontVariant::Regular,
                     .scale = scale,
                     .spacing = 1,
                     .rampTop = uint8_t(scale > 1 ? Letters + 31 : Letters + 28),
                     .rampBottom = uint8_t(scale > 1 ? Letters + 4 : Letters + 14),
                     .outline = detail < 2,
                     .outlineColour = uint8_t(Outline),
                     .shadow = detail < 1,
                     .shadowColour = uint8_t(Outline + 4),
                     .shadowDx = scale > 1 ? 2 : 1,
                     .shadowDy = scale > 1 ? 2 : 1};
}

std::optional<Image> paintCredit(int detail, std::string_view role, std::string_view mailbox) {
    if (detail > 2) return std::nullopt;
    Image image(320, 200);
    facePalette(image);
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(Backdrop));
    const TextStyle big = creditStyle(3, detail);
    const TextStyle small = creditStyle(1, detail);
    const int gap = 10, lineGap = 4;
    const int total = textHeight(big) + gap + 2 * textHeight(small) + lineGap;
    int y = (200 - total) / 2;
    drawTextCentred(image, CreditColumns / 2, y, role, big);
    y += textHeight(big) + gap;
    drawTextCentred(image, CreditColumns / 2, y, mailbox, small);
    y += textHeight(small) + lineGap;
    drawTextCentred(image, CreditColumns / 2, y, "NORVA.EXAMPLE", small);
    return image;
}

std::optional<Image> paintCr1(int detail) { return paintCredit(detail, "CODE", "CODE@"); }
std::optional<Image> paintCr2(int detail) { return paintCredit(detail, "MUSIC", "MUSIC@"); }
std::optional<Image> paintCr3(int detail) { return paintCredit(detail, "GFX", "GRAPHICS@"); }

Bytes makePic5() { return fitFgd(paintPic5, 22811, "pic5.fgd"); }
Bytes makeCr1() { return fitFgd(paintCr1, 4641, "cr1.fgd"); }
Bytes makeCr2() { return fitFgd(paintCr2, 5690, "cr2.fgd"); }
Bytes makeCr3() { return fitFgd(paintCr3, 5244, "cr3.fgd"); }

// --- Warp frames ---------------------------------------------------------------------------

// Displacements in 1/16 pixel for lattice point (i, j); the face's middle is near i = 3, j = 4.
struct Grimace {
    int dxBulge, dyBulge;  // push away from (or towards, negative) the middle
    int lean;              // sideways shift growing with the row
    int wave;              // a sideways ripple down the rows
    int mouth;             // mouth corners up (positive) or down
    int brow;              // brow row up (positive) or down
    int twist;             // turn about the middle
    int jaw;               // lower rows sideways
};
constexpr Grimace Grimaces[WarpFrameCount] = {
    {0, 0, 0, 0, 48, 0, 0, 0},     // 0 smile
    {0, 0, 0, 0, -40, 0, 0, 0},    // 1 frown
    {40, 40, 0, 0, 0, 0, 0, 0},    // 2 swell
    {-40, -32, 0, 0, 0, 0, 0, 0},  // 3 pinch
    {-24, 48, 0, 0, 0, 32, 0, 0},  // 4 long face, brows up
    {48, -24, 0, 0, 0, 0, 0, 0},   // 5 squashed wide
    {0, 0, 56, 0, 0, 0, 0, 0},     // 6 lean right
    {0, 0, -56, 0, 0, 0, 0, 0},    // 7 lean left
    {0, 0, 0, 48, 0, 0, 0, 0},     // 8 ripple
    {0, 0, 0, -48, 0, 0, 0, 0},    // 9 ripple the other way
    {0, 0, 0, 0, 0, 0, 40, 0},     // 10 twist
    {0, 0, 0, 0, 0, 0, -40, 0},    // 11 twist back
    {16, 16, 0, 0, 32, 24, 0, 0},  // 12 surprise
    {0, 0, 0, 0, 0, 0, 0, 56},     // 13 jaw right
    {0, 0, 0, 0, 0, -40, 0, 0},    // 14 scowl
    {0, 0, 0, 0, 0, 0, 0, -56},    // 15 jaw left
    {24, 0, 24, 24, 0, 0, 0, 0},   // 16 wobble
    {0, 24, 0, 0, 40, 0, 24, 0},   // 17 grin, tilted
    {-16, 16, -24, 0, -24, 0, 0, 24},  // 18 sulk
};

}  // namespace

WarpGrid warpLattice() {
    WarpGrid g{};
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) g[size_t(j)][size_t(i)] = {int16_t(199 * j / 9), int16_t(319 * i / 9)};
    return g;
}

namespace {

// How far a frame may move the lattice, in 1/16 pixel: a point at most 12 pixels from its place,
// and neighbouring points' moves differing by at most 60 % of a cell (cells are 35 x 22 pixels),
// less a pixel for the rounding, so that no cell folds.
constexpr int32_t MaxMove = 12 * 16, MaxSpreadX = 20 * 16, MaxSpreadY = 12 * 16;

struct Move {
    int32_t dx = 0, dy = 0;  // 1/16 pixel
};
using MoveGrid = std::array<std::array<Move, 10>, 10>;

// The grimace's moves of the lattice points, before they are brought within the limits.
MoveGrid grimaceMoves(int f) {
    const Grimace& g = Grimaces[f];
    MoveGrid moves{};
    for (int j = 1; j < 9; ++j)
        for (int i = 1; i < 9; ++i) {  // the picture's edges stay put; column 9 is placed apart
            const int ci = i - 3, cj = j * 2 - 9;  // from the face's middle (cj in half rows)
            int dx = ci * g.dxBulge * (5 - std::min(4, std::abs(ci))) / 8;
            int dy = cj * g.dyBulge * (9 - std::min(8, std::abs(cj))) / 24;
            dx += g.lean * cj / 8;
            dx += g.wave * sin16(j * 1400) / 65536;
            if (j >= 5 && j <= 6 && i >= 2 && i <= 4) {
                // Mouth corners lift (or drop) most, the middle of the lips a little.
                const int corner = i == 3 ? 1 : 3;
                dy -= g.mouth * corner * (j == 6 ? 2 : 1) / 6;
                dx += (i - 3) * g.mouth / 3;
            }
            if (j == 3 || j == 4) dy -= g.brow * (j == 3 ? 2 : 1) / 2;
            dx += -cj * g.twist / 8;
            dy += ci * g.twist / 3;
            if (j >= 6) dx += g.jaw * (j - 5) / 4;
            // A hand-made look: every point a little off the formula.
            const uint32_t h = hash32(uint32_t(i), uint32_t(j), uint32_t(f) + 100);
            dx += (int(h % 5) - 2) * 14;
            dy += (int((h >> 8) % 5) - 2) * 14;
            // The shapes are drawn large; the limits below bring each frame within the lattice.
            moves[size_t(j)][size_t(i)] = {dx * 5 / 2, dy * 5 / 2};
        }
    return moves;
}

// The largest factor num/den <= 1 that keeps every move and every neighbour spread in bounds.
void limitMoves(MoveGrid& moves) {
    int64_t num = 1, den = 1;
    auto bound = [&](int32_t amount, int32_t limit) {
        amount = std::abs(amount);
        if (int64_t(limit) * den < num * amount) num = limit, den = amount;  // limit / amount < num / den
    };
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            const Move& m = moves[size_t(j)][size_t(i)];
            bound(m.dx, MaxMove);
            bound(m.dy, MaxMove);
            if (i < 9) {
                const Move& r = moves[size_t(j)][size_t(i) + 1];
                bound(r.dx - m.dx, MaxSpreadX);
                bound(r.dy - m.dy, MaxSpreadY);
            }
            if (j < 9) {
                const Move& d = moves[size_t(j) + 1][size_t(i)];
                bound(d.dx - m.dx, MaxSpreadX);
                bound(d.dy - m.dy, MaxSpreadY);
            }
        }
    for (auto& row : moves)
        for (Move& m : row) m = {int32_t(m.dx * num / den), int32_t(m.dy * num / den)};
}

// 1/16 pixel to whole pixels, rounded to nearest (halves away from zero).
int16_t roundSixteenths(int32_t v) { return int16_t(v >= 0 ? (v + 8) / 16 : -((-v + 8) / 16)); }

}  // namespace

WarpGrid warpFrame(int f) {
    MoveGrid moves = grimaceMoves(f);
    limitMoves(moves);
    WarpGrid grid = warpLattice();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            WarpPoint& p = grid[size_t(j)][size_t(i)];
            if (i == 9) {
                p.x = 315;  // the last column is never drawn; it sits a little inside the edge
                continue;
            }
            const Move& m = moves[size_t(j)][size_t(i)];
            p.x = int16_t(p.x + roundSixteenths(m.dx));
            p.y = int16_t(p.y + roundSixteenths(m.dy));
        }
    return grid;
}

Bytes makeWarpFrames() {
    Bytes out;
    out.reserve(7600);
    for (int f = 0; f < WarpFrameCount; ++f) {
        const WarpGrid g = warpFrame(f);
        for (const auto& row : g)
            for (const WarpPoint& p : row)
                for (const int16_t v : {p.y, p.x}) {
                    out.push_back(uint8_t(uint16_t(v) & 0xFF));
                    out.push_back(uint8_t(uint16_t(v) >> 8));
                }
    }
    return out;
}

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 17, "pic5.fgd", makePic5);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 20, "OOPSUCKS.WAR", makeWarpFrames);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 21, "cr1.fgd", makeCr1);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 22, "cr2.fgd", makeCr2);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 23, "cr3.fgd", makeCr3);

}  // namespace pack::art::part2
