// The skull's reflection textures. "1.fgd" is a studio in green chrome (a dark ceiling brightening
// to a white-hot horizon, a dark floor, two softbox windows and the key light's spot); its palette
// also holds the ramps of the four corner pictures that are pasted into its corners one by one as
// the music cues come: a flame burst (top left), a crescent moon with stars (top right), a ringed
// planet (bottom right) and the group's gold star (bottom left). Each corner picture carries the
// studio of the place it is pasted to as its background, lightened by its own motif, so every
// paste joins the texture without a seam. "white2.fgd" is the same studio in silver, in its own
// grey palette.
#include <algorithm>
#include <optional>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/kit.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

// Ramps of the green palette, each from black to its brightest colour.
struct Ramp {
    int first, count;
};
constexpr Ramp Green{0, 64}, Fire{64, 32}, Ice{96, 32}, Violet{128, 32}, Gold{160, 32};

void greenPalette(Image& image) {
    paletteGradient(image, 0, 63, {{0, 0, 0}, {6, 44, 14}, {20, 112, 36}, {62, 190, 64}, {160, 245, 120}, {235, 255, 215}});
    paletteGradient(image, 64, 95, {{0, 0, 0}, {90, 8, 0}, {200, 50, 4}, {250, 150, 20}, {255, 240, 150}});
    paletteGradient(image, 96, 127, {{0, 0, 0}, {6, 20, 90}, {30, 90, 200}, {120, 200, 255}, {240, 250, 255}});
    paletteGradient(image, 128, 159, {{0, 0, 0}, {50, 8, 70}, {130, 40, 170}, {210, 120, 240}, {250, 220, 255}});
    paletteGradient(image, 160, 191, {{0, 0, 0}, {70, 40, 4}, {170, 110, 20}, {240, 200, 70}, {255, 250, 200}});
    paletteGradient(image, 192, 255, {{20, 20, 20}, {200, 200, 200}});  // unused
}

// Rows and columns of the studio the skull reflects. The map's row follows the surface's vertical
// tilt (row 0: facing straight up, 128: level, 255: straight down) and its column the sideways
// tilt, so horizontal bands read as a chrome reflection: a ceiling dark overhead and brightening
// towards a white-hot horizon a little below the level, a dark floor under it, two tall softbox
// windows in the sky that slide over the bone as it turns, and the key light's hot spot.
constexpr int HorizonRow = 140;

int32_t smoothBump(int32_t d, int32_t inner, int32_t outer) { return 65536 - smoothStep(inner, outer, d); }

// Brightness 0..65536 of the studio at texture position (x, y); the same in both maps.
int32_t studioLight(int x, int y) {
    int32_t light;
    if (y < HorizonRow) {
        const int32_t t = smoothStep(0, HorizonRow, y);
        light = 16000 + int32_t(int64_t(t) * t / 65536 * 36000 / 65536);  // ceiling to sky
    } else {
        const int32_t t = smoothStep(HorizonRow, 255, y);
        light = 26000 - int32_t(int64_t(t) * 12000 / 65536);  // the floor, darker further down
        light += smoothBump(std::abs(y - 196) * 16, 0, 10 * 16) / 6;  // a faint far edge of the floor
    }
    light = std::max(light, smoothBump(std::abs(y - HorizonRow) * 16, 3 * 16, 14 * 16));  // the horizon
    for (const int column : {50, 206}) {
        // Softbox windows: tall bright panels with soft edges.
        const int32_t across = smoothBump(std::abs(x - column) * 16, 9 * 16, 15 * 16);
        const int32_t down = smoothBump(std::abs(y - 66) * 16, 34 * 16, 44 * 16);
        light = std::max(light, int32_t(int64_t(across) * down / 65536 * 52000 / 65536));
    }
    const int64_t dx = (x - 128) * 16, dy = (y - 92) * 16;
    const int32_t spot = smoothBump(int32_t(isqrt(uint64_t(dx * dx + dy * dy))), 6 * 16, 30 * 16);
    return std::max(light, int32_t(int64_t(spot) * spot / 65536));
}

// The highlight in `levels` bands of the green ramp.
int greenIndex(int x, int y, int levels) {
    const int band = int(int64_t(studioLight(x, y)) * levels / 65537);
    return band * (Green.count - 1) / std::max(1, levels - 1);
}

int rampIndex(Ramp ramp, int32_t light) {  // light 0..65536
    return ramp.first + int(int64_t(std::clamp(light, 0, 65536)) * (ramp.count - 1) / 65536);
}

// Lightens: the brighter of the background and the motif wins (each ramp's position stands for
// its brightness, so the picture keeps one look across the ramps).
int lighten(int background, Ramp ramp, int32_t light) {
    const int32_t bgLight = int32_t(int64_t(background - Green.first) * 65536 / (Green.count - 1));
    return light > bgLight ? rampIndex(ramp, light) : background;
}

int greenLevels(int detail) { return std::max(3, 40 - detail); }

std::optional<Image> paint1(int detail) {
    if (detail > 37) return std::nullopt;
    Image image(256, 256);
    greenPalette(image);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) image.at(x, y) = uint8_t(greenIndex(x, y, greenLevels(detail)));
    return image;
}

// 1.fgd with the detail level it was fitted at; the corner pictures repeat its bands.
struct Fitted1 {
    Bytes bytes;
    int level = 0;
};
const Fitted1& fitted1();

// Every corner picture: the highlight under it (at the detail 1.fgd was fitted with) and a motif.
template <typename Motif>
std::optional<Image> paintCorner(int width, int height, int atX, int atY, int detail, Motif motif) {
    if (detail > 14) return std::nullopt;
    Image image{uint16_t(width), uint16_t(height)};
    greenPalette(image);
    const int levels = greenLevels(fitted1().level);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at(x, y) = uint8_t(motif(x, y, greenIndex(atX + x, atY + y, levels), detail));
    return image;
}

// Light in 0..65536 quantised to `steps` levels (fewer levels, longer runs).
int32_t stepLight(int32_t light, int steps) {
    light = std::clamp(light, 0, 65536);
    return int32_t(int64_t(light) * steps / 65537 * 65536 / std::max(1, steps - 1));
}

int32_t dist16(int64_t dx, int64_t dy) { return int32_t(isqrt(uint64_t(dx * dx + dy * dy))); }

// 5.fgd, top left: a flame burst with sixteen flickering rays.
std::optional<Image> paint5(int detail) {
    return paintCorner(96, 110, 0, 0, detail, [](int x, int y, int bg, int detail) {
        const int64_t dx = x * 16 - 50 * 16, dy = y * 16 - 60 * 16;
        const int32_t d = dist16(dx, dy);
        // Angle of the pixel around the centre, 0..4095, from a small arc-tangent search.
        int32_t best = 0, bestErr = INT32_MAX;
        for (int a = 0; a < 4096; a += 32) {
            const int64_t err = std::abs(dx * sin16(a) - dy * cos16(a)) / 65536;
            if (dx * cos16(a) + dy * sin16(a) >= 0 && err < bestErr) bestErr = int32_t(err), best = a;
        }
        const int32_t rays = (sin16(best * 16 + (d / 4)) + 65536) / 2;  // 0..65536
        const int32_t reach = 18 * 16 + int32_t(int64_t(rays) * 26 * 16 / 65536);
        int32_t light = 65536 - smoothStep(6 * 16, reach, d);
        if (d < 10 * 16) light = 65536;
        return lighten(bg, Fire, stepLight(light, 48 - 3 * detail));
    });
}

// 2.fgd, top right: a crescent moon and a scatter of stars.
std::optional<Image> paint2(int detail) {
    return paintCorner(92, 117, 164, 0, detail, [](int x, int y, int bg, int detail) {
        const int32_t moon = dist16(x * 16 - 44 * 16, y * 16 - 64 * 16);
        const int32_t bite = dist16(x * 16 - 56 * 16, y * 16 - 56 * 16);
        int32_t light = 0;
        if (moon < 26 * 16 && bite > 22 * 16) {
            // Lit from the lower left: brighter towards the outer rim.
            light = 40000 + int32_t(int64_t(std::min(bite - 22 * 16, 10 * 16)) * 25536 / (10 * 16));
        } else {
            light = (65536 - smoothStep(24 * 16, 40 * 16, moon)) / 3;  // earthshine halo
            if (bite <= 22 * 16) light /= 2;
        }
        const uint32_t h = hash32(uint32_t(x / 3), uint32_t(y / 3), 5);
        if ((h & 63) == 0 && (x % 3) == 1 && (y % 3) == 1) light = std::max<int32_t>(light, 50000 + int32_t(h >> 20));
        return lighten(bg, Ice, stepLight(light, 48 - 3 * detail));
    });
}

// 3.fgd, bottom right (only its top 60 rows reach the texture): a ringed planet.
std::optional<Image> paint3(int detail) {
    return paintCorner(102, 116, 154, 140, detail, [](int x, int y, int bg, int detail) {
        const int64_t dx = x * 16 - 52 * 16, dy = y * 16 - 30 * 16;
        const int32_t d = dist16(dx, dy);
        int32_t light = 0;
        // The ring: an ellipse seen from slightly above, in front of the planet's lower half.
        const int64_t rx = dx, ry = dy * 4;
        const int32_t rd = dist16(rx, ry);
        const bool onRing = rd > 30 * 16 && rd < 44 * 16 && !(rd < 36 * 16 && rd > 34 * 16);
        if (onRing && (dy > 0 || d > 20 * 16)) {
            light = 34000 + int32_t((rx + 44 * 16) * 22000 / (88 * 16));
        } else if (d < 20 * 16) {
            // Planet: banded, lit from the upper left.
            const int32_t lit = 65536 - smoothStep(-20 * 16, 26 * 16, int32_t(dx + dy) * 3 / 4);
            const int32_t band = sin16(int32_t(dy) * 4096 / (10 * 16) + int32_t(dx) * 400 / 16);
            light = 12000 + int32_t(int64_t(lit) * 44000 / 65536) + band / 12;
        } else {
            light = (65536 - smoothStep(20 * 16, 30 * 16, d)) / 4;
        }
        return lighten(bg, Violet, stepLight(light, 48 - 3 * detail));
    });
}

// 4.fgd, bottom left (only its top 69 rows reach the texture): the group's five-pointed gold star.
std::optional<Image> paint4(int detail) {
    return paintCorner(120, 125, 0, 131, detail, [](int x, int y, int bg, int detail) {
        const int64_t dx = x * 16 - 70 * 16, dy = y * 16 - 30 * 16;
        const int32_t d = dist16(dx, dy);
        // Star: the radius limit swings between the inner and outer points every 72 degrees.
        int32_t best = 0, bestErr = INT32_MAX;
        for (int a = 0; a < 4096; a += 16) {
            const int64_t err = std::abs(dx * sin16(a) - dy * cos16(a)) / 65536;
            if (dx * cos16(a) + dy * sin16(a) >= 0 && err < bestErr) bestErr = int32_t(err), best = a;
        }
        const int32_t phase = ((best + 1024) * 5) % 4096;  // a point straight up
        const int32_t tri = std::abs(phase - 2048);       // 0..2048: 2048 at a point
        const int32_t limit = 9 * 16 + int32_t(int64_t(tri) * tri / 2048 * 19 * 16 / 2048);
        int32_t light = 0;
        if (d < limit) {
            // Bevel: the facets towards the light (upper left) are brighter.
            const int32_t facet = (best / 410) & 1;
            light = 36000 + (facet ? 22000 : 6000) + int32_t(int64_t(limit - d) * 8000 / limit);
        } else {
            light = (65536 - smoothStep(limit, limit + 10 * 16, d)) / 3;
        }
        return lighten(bg, Gold, stepLight(light, 48 - 3 * detail));
    });
}

void whitePalette(Image& image) {
    paletteGradient(image, 0, 255, {{0, 0, 0}, {22, 24, 30}, {80, 84, 96}, {170, 174, 186}, {255, 255, 255}});
}

// The white phase: the same studio in silver, smooth (the map has room for every step).
std::optional<Image> paintWhite2(int detail) {
    if (detail > 30) return std::nullopt;
    Image image(256, 256);
    whitePalette(image);
    const int step = 1 + detail;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int v = int(int64_t(studioLight(x, y)) * 255 / 65536);
            image.at(x, y) = uint8_t(std::min(255, v / step * step));
        }
    return image;
}

const Fitted1& fitted1() {
    static const Fitted1 fitted = [] {
        Fitted1 f;
        f.bytes = fitFgd(paint1, 11487, "1.fgd", &f.level);
        return f;
    }();
    return fitted;
}

Bytes make1() { return fitted1().bytes; }
Bytes make2() { return fitFgd(paint2, 8258, "2.fgd"); }
Bytes make3() { return fitFgd(paint3, 9243, "3.fgd"); }
Bytes make4() { return fitFgd(paint4, 11841, "4.fgd"); }
Bytes make5() { return fitFgd(paint5, 6660, "5.fgd"); }
Bytes makeWhite2() { return fitFgd(paintWhite2, 53109, "white2.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 9, "5.fgd", make5);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 10, "1.fgd", make1);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 11, "2.fgd", make2);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 12, "3.fgd", make3);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 13, "4.fgd", make4);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 14, "white2.fgd", makeWhite2);

}  // namespace pack::art::part2
