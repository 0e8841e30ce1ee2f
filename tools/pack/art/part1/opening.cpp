// a1..a4.fgd: the opening panorama, 1024 x 200, cut into four strips of 50 rows that scroll past
// together. A dusk over a lake: a banded sky from night blue down to a glowing horizon, stars,
// a great sun setting between two mountain ranges, its streaks on the water; over it the chrome
// lettering "NORVA", "PRESENTS" and, a screen further on, "KALMORA" with the year. Columns 0-23 and
// 1000-1023 stay colour 0 so the picture enters and leaves a black screen. Everything is drawn in
// flat horizontal bands, because the strips have only about a quarter of a byte per pixel.
//
// Palette (shared by the four strips):
//   0 black; 1-47 sky, top to horizon; 48-63 sun; 64-79 far range; 80-95 near range;
//   96-111 chrome upper half (deep blue to white); 112-127 chrome lower half (brown to pale gold);
//   128-131 outline and bevel darks; 132-135 bevel light; 136-139 stars; 144-159 small lettering;
//   160-191 water, shore to front.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

#include <stdexcept>

namespace pack::art::part1 {
namespace {

constexpr int Width = 1024, Height = 200, Horizon = 146;
constexpr int FirstColumn = 24, LastColumn = 999;
constexpr int SunX = 512, SunY = 150, SunRadius = 64;
constexpr uint32_t Seed = 0x0A1Au;

void panoramaPalette(Image& image) {
    gradient(image, 1, 47,
             {{2, 2, 20}, {14, 8, 52}, {48, 20, 92}, {112, 36, 116}, {196, 64, 112}, {244, 122, 72}, {255, 196, 110}});
    gradient(image, 48, 16, {{255, 250, 214}, {255, 214, 120}, {250, 150, 60}});
    gradient(image, 64, 16, {{46, 22, 70}, {96, 44, 104}, {170, 86, 128}});
    gradient(image, 80, 16, {{6, 4, 20}, {26, 12, 44}});
    gradient(image, 96, 16, {{10, 26, 96}, {40, 100, 200}, {150, 210, 255}, {255, 255, 255}});
    gradient(image, 112, 16, {{70, 34, 10}, {170, 100, 40}, {250, 200, 110}, {255, 246, 210}});
    gradient(image, 128, 4, {{0, 0, 8}, {24, 16, 50}});
    gradient(image, 132, 4, {{200, 230, 255}, {255, 255, 255}});
    gradient(image, 136, 4, {{120, 120, 170}, {255, 255, 255}});
    gradient(image, 144, 16, {{255, 236, 250}, {255, 150, 200}, {150, 50, 140}});
    gradient(image, 160, 32, {{140, 70, 90}, {70, 30, 80}, {24, 12, 50}, {6, 4, 24}});
}

// The skyline of a range: the row of its top at column x.
int rangeTop(int x, int base, int height, uint32_t seed, int cells) {
    const double n = tileFbm(x, 0.0, Width, cells, 4, 0.5, seed);
    return base - roundInt(height * (n - 0.2) / 0.8);
}

int skyIndex(int y) { return 1 + clampInt(y, 0, Horizon) * 46 / Horizon; }

// Lettering with a chrome face: the upper half of each letter reflects the sky, the lower half
// the ground, with a bright bevel on the upper left, a dark one on the lower right, an outline
// and a drop shadow that darkens the sky.
void drawChrome(Image& image, const Mask& letters, int top, int height) {
    const std::vector<int> inDist = insideDistance(letters);
    const std::vector<int> outDist = outsideDistance(letters);
    for (int y = 0; y < image.height; ++y)
        for (int x = FirstColumn; x <= LastColumn; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            if (letters.bits[i]) {
                const int t = (y - top) * 32 / height;
                int index = t < 16 ? 96 + clampInt(t, 0, 15) : 112 + clampInt(t - 16, 0, 15);
                const double light = bevelLight(letters, inDist, x, y, 2);
                if (light > 0.35) index = 132 + (light > 0.8 ? 2 : 0);
                else if (light < -0.35) index = 129 + (light < -0.8 ? 0 : 1);
                image.at(x, y) = static_cast<uint8_t>(index);
            } else if (outDist[i] <= 6) {
                image.at(x, y) = 128;
            } else if (y >= 4 && x >= 4 && letters.inside(x - 4, y - 4)) {
                // Drop shadow: the sky or hills a few bands darker.
                const int v = image.at(x, y);
                if (v >= 1 && v <= 47) image.at(x, y) = static_cast<uint8_t>(clampInt(v - 9, 1, 47));
                else if (v >= 64 && v < 96) image.at(x, y) = 80;
            }
        }
}

void drawSmallLettering(Image& image, const Mask& letters, int top, int height) {
    const std::vector<int> outDist = outsideDistance(letters);
    for (int y = 0; y < image.height; ++y)
        for (int x = FirstColumn; x <= LastColumn; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            if (letters.bits[i]) image.at(x, y) = static_cast<uint8_t>(144 + clampInt((y - top) * 16 / height, 0, 15));
            else if (outDist[i] <= 3) image.at(x, y) = 128;
        }
}

// Paints the mask's pixels with one value (only inside the picture's drawn columns).
void paint(Image& image, const Mask& mask, uint8_t value) {
    for (int y = 0; y < Height; ++y)
        for (int x = FirstColumn; x <= LastColumn; ++x)
            if (mask.bits[size_t(y) * Width + size_t(x)]) image.at(x, y) = value;
}

// Landmarks along the way, so every screen of the scroll has something of its own: a lighthouse
// on a rock with its beam across the sky, a crescent moon, birds over the sun, a castle on the
// hills before the title and pines on the shore after it. All silhouettes in the near range's darkest colour with a few lights,
// since flat shapes cost the strips almost nothing.
constexpr uint8_t Silhouette = 80, Lamp = 48, Window = 54;

void drawLighthouse(Image& image, int detail) {
    constexpr int X = 338, Lantern = 90;
    // The beam: a wedge of lighter sky towards the sun, fading with the distance.
    if (detail < 4)
        for (int y = 40; y < Horizon; ++y)
            for (int x = X; x <= 470; ++x) {
                const int dx = x - X, dy = y - Lantern;
                if (dx <= 4 || dy * 10 < -dx * 3 || dy * 10 > -dx) continue;
                const int v = image.at(x, y);
                if (v >= 1 && v <= 47) image.at(x, y) = static_cast<uint8_t>(clampInt(v + 10 - dx / 14, v, 47));
            }
    Mask m(Width, Height);
    fillPolygon(m, {X - 34.0, 147, X - 22.0, 138, X - 8.0, 135, X + 14.0, 137, X + 26.0, 147});  // the rock
    fillPolygon(m, {X - 7.0, 136, X - 4.0, Lantern + 6.0, X + 4.0, Lantern + 6.0, X + 7.0, 136});  // the tower
    fillPolygon(m, {X - 6.0, Lantern + 6.0, X + 6.0, Lantern + 6.0, X + 6.0, Lantern + 4.0, X - 6.0, Lantern + 4.0});
    fillPolygon(m, {X - 5.0, Lantern - 3.0, X, Lantern - 8.0, X + 5.0, Lantern - 3.0});             // the cap
    paint(image, m, Silhouette);
    Mask lamp(Width, Height);
    fillPolygon(lamp, {X - 4.0, Lantern - 3.0, X + 4.0, Lantern - 3.0, X + 4.0, Lantern + 4.0, X - 4.0, Lantern + 4.0});
    paint(image, lamp, Lamp);
    // Its light on the water.
    for (int y = Horizon + 3; y < Horizon + 30; y += 3)
        for (int x = X - 2 + (y & 1); x <= X + 2 - (y & 1); ++x) image.at(x, y) = Lamp + 4;
}

void drawMoon(Image& image) {
    Mask disc(Width, Height), bite(Width, Height);
    fillCircle(disc, 424, 30, 11);
    fillCircle(bite, 430, 26, 10);
    for (size_t i = 0; i < disc.bits.size(); ++i) disc.bits[i] = disc.bits[i] && !bite.bits[i];
    paint(image, disc, 139);
}

void drawBirds(Image& image) {
    const int birds[][2] = {{470, 64}, {486, 58}, {498, 67}, {540, 52}, {552, 60}};
    for (const auto& b : birds)
        for (int k = 0; k <= 4; ++k) {
            image.at(b[0] - k, b[1] - (k + 1) / 2) = Silhouette;
            image.at(b[0] + k, b[1] - (k + 1) / 2) = Silhouette;
        }
}

void drawCastle(Image& image) {
    constexpr int X = 640, Ground = 142;
    Mask m(Width, Height);
    struct Tower {
        int x, width, top;
    };
    const Tower towers[] = {{X, 14, 104}, {X + 22, 10, 112}, {X + 40, 18, 98}, {X + 64, 10, 114}};
    fillPolygon(m, {X - 6.0, double(Ground), X - 6.0, 120, X + 74.0, 120, X + 74.0, double(Ground)});  // the wall
    for (const Tower& t : towers) {
        fillPolygon(m, {double(t.x), double(Ground), double(t.x), double(t.top), double(t.x + t.width), double(t.top),
                        double(t.x + t.width), double(Ground)});
        for (int c = 0; c + 3 <= t.width; c += 4)  // crenellations
            fillPolygon(m, {double(t.x + c), double(t.top), double(t.x + c), t.top - 3.0, double(t.x + c + 2), t.top - 3.0,
                            double(t.x + c + 2), double(t.top)});
    }
    fillPolygon(m, {X + 49.0, 98, X + 49.0, 80, X + 50.0, 80, X + 50.0, 98});  // the flagpole
    fillPolygon(m, {X + 50.0, 80, X + 58.0, 83, X + 50.0, 86});
    paint(image, m, Silhouette);
    // Lit windows.
    const int windows[][2] = {{X + 6, 110}, {X + 6, 120}, {X + 46, 104}, {X + 46, 114}, {X + 26, 118}, {X + 67, 120}, {X + 16, 128}, {X + 55, 128}};
    for (const auto& w : windows)
        for (int dy = 0; dy < 3; ++dy) {
            image.at(w[0], w[1] + dy) = Window;
            image.at(w[0] + 1, w[1] + dy) = Window;
        }
}

void drawPines(Image& image) {
    Mask m(Width, Height);
    const int pines[][2] = {{906, 28}, {920, 38}, {936, 24}, {951, 34}, {968, 26}, {982, 20}};  // column, height
    for (const auto& p : pines) {
        const double x = p[0], base = 142, top = base - p[1];
        fillPolygon(m, {x - 1, base, x - 1, base - 4, x + 1, base - 4, x + 1, base});
        for (int tier = 0; tier < 3; ++tier) {
            const double t = top + tier * p[1] / 4.0, half = 3.0 + tier * 2.0;
            fillPolygon(m, {x, t, x + half, t + p[1] / 2.5, x - half, t + p[1] / 2.5});
        }
    }
    paint(image, m, Silhouette);
}

}  // namespace

std::optional<Image> renderPanorama(int detail) {
    if (detail > 4) return std::nullopt;
    Image image(Width, Height);
    panoramaPalette(image);

    for (int y = 0; y < Height; ++y)
        for (int x = FirstColumn; x <= LastColumn; ++x) {
            uint8_t v;
            if (y < Horizon) {
                v = static_cast<uint8_t>(skyIndex(y));
                const int dx = x - SunX, dy = y - SunY;
                if (dx * dx + dy * dy <= SunRadius * SunRadius)
                    v = static_cast<uint8_t>(48 + clampInt((y - (SunY - SunRadius)) * 16 / (SunRadius - 4), 0, 15));
            } else {
                // Water: the sky's colours mirrored and darkened, deeper towards the front.
                v = static_cast<uint8_t>(160 + clampInt((y - Horizon) * 32 / (Height - Horizon), 0, 31));
            }
            image.at(x, y) = v;
        }

    // Stars, fewer towards the horizon; fewer again at higher detail levels.
    const int starCount = 260 >> detail;
    for (int s = 0; s < starCount; ++s) {
        const uint32_t h = hash3(s, 17, Seed);
        const int x = FirstColumn + 2 + static_cast<int>(h % 972u);
        const int yr = static_cast<int>((h >> 10) % 1000u);
        const int y = yr * yr / 12000;  // squared: crowded at the top
        if (y >= 90) continue;
        const int bright = 136 + static_cast<int>((h >> 24) % 4u);
        image.at(x, y) = static_cast<uint8_t>(bright);
        if ((h >> 20) % 9u == 0 && y > 1 && y < 88) {
            image.at(x - 1, y) = 136;
            image.at(x + 1, y) = 136;
            image.at(x, y - 1) = 136;
            image.at(x, y + 1) = 136;
        }
    }

    // Two ranges: a hazy far one lit from behind by the sun, a dark near one along the shore.
    std::vector<int> farTop(Width), nearTop(Width);
    for (int x = 0; x < Width; ++x) {
        farTop[x] = rangeTop(x, 128, 36, Seed + 1, 10);
        nearTop[x] = rangeTop(x, 142, 26, Seed + 2, 18);
    }
    for (int x = FirstColumn; x <= LastColumn; ++x) {
        for (int y = farTop[x]; y < Horizon; ++y) {
            int v = 64 + clampInt((Horizon - y) * 15 / 40, 0, 15);
            const int sunDistance = x < SunX ? SunX - x : x - SunX;
            if (y - farTop[x] < 2 && sunDistance < 220) v = 79;  // rim light towards the sun
            image.at(x, y) = static_cast<uint8_t>(v);
        }
        for (int y = nearTop[x]; y < Horizon; ++y) image.at(x, y) = static_cast<uint8_t>(80 + clampInt((y - nearTop[x]) / 2, 0, 15));
        // Their reflection: the near range mirrored, squeezed, on the water.
        const int depth = (Horizon - nearTop[x]) * 2 / 3;
        for (int y = Horizon; y < Horizon + depth && y < Height; ++y) image.at(x, y) = 81;
    }

    // The sun's streaks on the water: short bright dashes, narrowing towards the shore.
    const int streakRows = detail >= 3 ? 10 : 26;
    for (int k = 0; k < streakRows; ++k) {
        const int y = Horizon + 2 + k * (Height - Horizon - 4) / streakRows;
        const int half = 10 + (y - Horizon) * 2;
        const uint32_t h = hash3(k, 5, Seed);
        const int wobble = static_cast<int>(h % 15u) - 7;
        const int segments = 3 + static_cast<int>((h >> 8) % 3u);
        for (int s = 0; s < segments; ++s) {
            const int start = SunX - half + wobble + s * (2 * half) / segments;
            const int length = (2 * half) / segments - 4 - static_cast<int>((h >> (12 + 3 * s)) % 6u);
            for (int x = start; x < start + length; ++x)
                if (x >= FirstColumn && x <= LastColumn) image.at(x, y) = static_cast<uint8_t>(52 + (y - Horizon) * 10 / 54);
        }
    }
    // Ripples: lighter dashes across the whole lake.
    const int ripples = detail >= 2 ? 60 : 180;
    for (int r = 0; r < ripples; ++r) {
        const uint32_t h = hash3(r, 9, Seed);
        const int y = Horizon + 3 + static_cast<int>(h % 50u);
        if (y >= Height) continue;
        const int x0 = FirstColumn + static_cast<int>((h >> 8) % 940u);
        const int length = 6 + static_cast<int>((h >> 20) % 28u);
        const uint8_t v = static_cast<uint8_t>(clampInt(image.at(x0, y) == 81 ? 161 : image.at(x0, y) - 6, 160, 191));
        for (int x = x0; x < x0 + length && x <= LastColumn; ++x)
            if (image.at(x, y) >= 160 || image.at(x, y) == 81) image.at(x, y) = v;
    }

    drawLighthouse(image, detail);
    drawMoon(image);
    drawBirds(image);
    drawCastle(image);
    drawPines(image);

    // Lettering. "NORVA" and "PRESENTS" fill the first screen, "KALMORA" and the year the last.
    {
        Mask letters(Width, Height);
        const int cell = 8, spacing = 8;
        const int w = logoTextWidth("NORVA", cell, spacing);
        const int x = 24 + (320 - 24 - w) / 2 + 12;
        drawLogoText(letters, "NORVA", x, 26, cell, spacing, 0.12);
        drawChrome(image, letters, 26, 7 * cell);
        Mask small(Width, Height);
        const int sw = logoTextWidth("PRESENTS", 3, 4);
        drawLogoText(small, "PRESENTS", x + (w - sw) / 2, 96, 3, 4, 0.12);
        drawSmallLettering(image, small, 96, 21);
    }
    {
        Mask letters(Width, Height);
        const int cell = 6, spacing = 6;
        const int w = logoTextWidth("KALMORA", cell, spacing);
        const int x = 680 + (320 - 24 - w) / 2;
        drawLogoText(letters, "KALMORA", x, 50, cell, spacing, 0.12);
        drawChrome(image, letters, 50, 7 * cell);
        Mask small(Width, Height);
        const int sw = logoTextWidth("- 1995 -", 3, 4);
        drawLogoText(small, "- 1995 -", x + (w - sw) / 2, 106, 3, 4, 0.12);
        drawSmallLettering(image, small, 106, 21);
    }
    return image;
}

Image panoramaStrip(const Image& panorama, int strip) {
    Image image(Width, 50);
    image.palette = panorama.palette;
    std::copy(panorama.pixels.begin() + static_cast<std::ptrdiff_t>(strip) * 50 * Width,
              panorama.pixels.begin() + static_cast<std::ptrdiff_t>(strip + 1) * 50 * Width, image.pixels.begin());
    return image;
}

namespace {

constexpr size_t StripSizes[4] = {13248, 17928, 15216, 9507};
constexpr const char* StripNames[4] = {"a1.fgd", "a2.fgd", "a3.fgd", "a4.fgd"};

// One detail level for the whole panorama, so the strips meet without a seam: the first level
// at which all four fit their budgets.
const Image& fittedPanorama() {
    static const Image chosen = [] {
        for (int detail = 0;; ++detail) {
            std::optional<Image> p = renderPanorama(detail);
            if (!p) throw std::runtime_error("opening panorama: no detail level fits the four strips");
            bool fits = true;
            for (int s = 0; s < 4 && fits; ++s) fits = encodedFgdSize(panoramaStrip(*p, s)) <= StripSizes[s];
            if (fits) return *p;
        }
    }();
    return chosen;
}

template <int Strip>
Bytes makeStrip() {
    return fitFgd(panoramaStrip(fittedPanorama(), Strip), StripSizes[Strip], StripNames[Strip]);
}

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 3, "a1.fgd", makeStrip<0>);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 4, "a2.fgd", makeStrip<1>);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 5, "a3.fgd", makeStrip<2>);
KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 6, "a4.fgd", makeStrip<3>);

}  // namespace pack::art::part1
