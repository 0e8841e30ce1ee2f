// aragga4.fgd: part one's closing picture, the group's emblem. It comes out of white, so it is
// built around light: a sunburst of soft violet rays behind the emblem, a glowing halo at the ring,
// darkening towards the corners where a few stars show, the fire-chrome "NORVA" below, and
// sparkles where the light catches the ring and the letters.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/emblem.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

#include <cmath>

namespace pack::art::part1 {

std::optional<Image> renderClosingEmblem(int detail) {
    if (detail > 3) return std::nullopt;
    constexpr int Width = 320, Height = 200, CentreX = 160, CentreY = 84, Radius = 72;
    Image image(Width, Height);
    applyNorvaEmblemPalette(image);
    const int rays = 24;
    const int bands = 40 >> detail;  // vignette steps
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const double dx = x + 0.5 - CentreX, dy = y + 0.5 - CentreY;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = datan2(dy, dx);
            // Soft-edged rays: brightest along each ray's middle, fading into the gaps.
            const double ray = dcos(a * rays / 2.0);
            const double lit = ray * ray;
            // Brightness falls with the distance from the emblem, in steps.
            const double fall = clampInt(roundInt((r - Radius) / 170.0 * bands), 0, bands);
            int v = 38 - roundInt(fall * 34.0 / bands) + roundInt(lit * 11.0 * (1.0 - fall / (bands + 4.0)));
            if (r >= Radius && r < Radius + 12) v = 60 - roundInt((r - Radius) * 1.6);  // halo
            image.at(x, y) = static_cast<uint8_t>(EmblemBackground + clampInt(v, 1, 63));
        }
    // Stars in the dark beyond the rays' reach, fewer at the simpler levels.
    const int stars = 90 >> detail;
    for (int s = 0; s < stars; ++s) {
        const uint32_t h = hash3(s, 23, 0xC105u);
        const int x = static_cast<int>(h % 320u), y = static_cast<int>((h >> 9) % 200u);
        const int dx = x - CentreX, dy = y - CentreY;
        if (dx * dx + dy * dy < (Radius + 40) * (Radius + 40)) continue;
        image.at(x, y) = static_cast<uint8_t>(EmblemSilver + 40 + static_cast<int>((h >> 24) % 24u));
    }
    drawNorvaEmblem(image, CentreX, CentreY, Radius);
    drawNorvaWordmark(image, CentreX, 168, 4);
    // Glints: four-pointed sparkles where the light catches the ring and the wordmark.
    const int glints[][3] = {{CentreX - 44, CentreY - 50, 9}, {CentreX + 58, CentreY + 30, 5}, {CentreX - 58, 172, 6}};
    for (const auto& g : glints)
        for (int k = -g[2]; k <= g[2]; ++k) {
            const int fall = (k < 0 ? -k : k) * 40 / g[2];
            const uint8_t v = static_cast<uint8_t>(EmblemSilver + 63 - fall / 2);
            image.at(g[0] + k, g[1]) = v;
            image.at(g[0], g[1] + k) = v;
            if ((k < 0 ? -k : k) <= g[2] / 3) {
                image.at(g[0] + k, g[1] + k) = v;
                image.at(g[0] + k, g[1] - k) = v;
            }
        }
    return image;
}

namespace {
Bytes makeClosing() { return fitFgd(renderClosingEmblem, 49985, "aragga4.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 28, "aragga4.fgd", makeClosing);

}  // namespace pack::art::part1
