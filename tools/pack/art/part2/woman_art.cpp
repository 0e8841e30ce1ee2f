// The woman scene's pictures: the reflection textures of her surface (a dithered spot in two
// colours, then the same spot as a smooth highlight) and the dotted background behind her, all in
// one palette: a 256-step ramp from black through dark blue to white.
#include <algorithm>
#include <optional>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/palette.h"
#include "tools/pack/art/paint.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

void womanPalette(Image& image) {
    const GradientStop stops[] = {
        {0, {0, 0, 0}},         {157, {4, 6, 34}},      {314, {10, 20, 78}},    {470, {26, 52, 140}},
        {627, {66, 104, 196}},  {784, {160, 192, 244}}, {902, {220, 232, 255}}, {1000, {255, 255, 255}},
    };
    setGradient(image.palette, 0, 256, stops);
}

// Where the backdrop sits in the ramp: its field and its dots, dark at the screen's edges and
// light in the middle; the smooth highlight's rim stays above the brightest dots.
constexpr int BackgroundDark = 66, BackgroundLight = 88, DotDark = 104, DotLight = 164;
constexpr int RimShade = 172;

// The light's spot on the 256 x 256 reflection map: brightest a little above the middle (the
// light comes from over the viewer's head), falling off with distance, centred across so that
// the map's left and right edges meet without a seam. Returns the distance from the spot's centre
// in 1/16 pixel, the spot slightly wider than tall.
int32_t spotDistance(int x, int y) {
    const int64_t dx = (int64_t(x) * 16 + 8 - 128 * 16) * 15 / 16;
    const int64_t dy = int64_t(y) * 16 + 8 - 112 * 16;
    return intHypot(dx, dy);
}

// The dither works on 2 x 2 blocks of pixels: at the screen sizes she is drawn at, single-pixel
// dots fall apart into snow, blocks read as a halftone.
bool coarseDot(int x, int y, int32_t density) { return bayer8(x / 2, y / 2) < density; }

std::optional<Image> paintOobw(int detail) {
    if (detail > 60) return std::nullopt;
    Image image(256, 256);
    womanPalette(image);
    // Solid white out to `core`, then the dots thin out to none at `outer` (simpler levels pull
    // the dithered ring in: it costs the most bytes).
    const int32_t core = 22 * 16, outer = (120 - detail) * 16;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int32_t d = std::clamp(spotDistance(x, y), core, outer);
            const int32_t density = 65 - (d - core) * 65 / (outer - core);  // evenly thinner outwards
            image.at(x, y) = coarseDot(x, y, density) ? 255 : 0;
        }
    return image;
}

// The smooth highlight: a white core and a broad glow that never falls below the background's
// dots, so her edges still stand out from the dotted backdrop.
std::optional<Image> paintOo(int detail) {
    if (detail > 6) return std::nullopt;
    Image image(256, 256);
    womanPalette(image);
    const int quantum = 1 << detail;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int32_t d = spotDistance(x, y);
            const int32_t core = 65536 - smoothStep(0, 90 * 16, d);
            const int32_t glow = 65536 - smoothStep(0, 150 * 16, d);
            int32_t v = RimShade + int32_t((int64_t(core) * 50 + int64_t(glow) * (210 - RimShade)) / 65536);
            v = std::clamp(v, 0, 255) / quantum * quantum;
            image.at(x, y) = uint8_t(v);
        }
    return image;
}

std::optional<Image> paintPuntos(int detail) {
    if (detail > 6) return std::nullopt;
    Image image(320, 200);
    womanPalette(image);
    constexpr int Pitch = 10;  // dot spacing; every other row of dots shifted by half
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Background: blue, a little lighter towards the middle of the screen.
            const int64_t cx = x - 160, cy = (y - 100) * 8 / 5;
            const int32_t r = intHypot(cx, cy);  // 0..~230
            const int32_t glow = 65536 - smoothStep(0, 230, r);
            const int bg = BackgroundDark + int(int64_t(glow) * (BackgroundLight - BackgroundDark) / 65536);
            // Nearest dot centre.
            const int row = (y + Pitch / 2) / Pitch;
            const int shift = (row & 1) ? Pitch / 2 : 0;
            const int col = (x - shift + Pitch / 2 + Pitch) / Pitch - 1;
            const int dxs = (x * 16 + 8) - (col * Pitch + shift) * 16;
            const int dys = (y * 16 + 8) - row * Pitch * 16;
            const int32_t dd = intHypot(dxs, dys);
            // Dot radius grows towards the middle: a halftone of the glow.
            const int32_t radius = 12 + int32_t(int64_t(glow) * 44 / 65536);  // 1/16 pixel
            const int edge = 10 + 6 * detail;  // softer edges cost more bytes
            const int32_t cover = 65536 - smoothStep(radius - 8, radius + std::max(2, 16 - edge), dd);
            const int dot = DotDark + int(int64_t(glow) * (DotLight - DotDark) / 65536);
            int v = bg + int(int64_t(cover) * (dot - bg) / 65536);
            if (detail > 0) v = v / (1 + detail / 2) * (1 + detail / 2);
            image.at(x, y) = uint8_t(std::max(v, bg));
        }
    return image;
}

Bytes makeOobw() { return fitFgd(paintOobw, 21823, "oobw.fgd"); }
Bytes makeOo() { return fitFgd(paintOo, 66787, "oo.fgd"); }
Bytes makePuntos() { return fitFgd(paintPuntos, 40608, "puntos.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 2, "oobw.fgd", makeOobw);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 3, "oo.fgd", makeOo);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 4, "puntos.fgd", makePuntos);

}  // namespace pack::art::part2
