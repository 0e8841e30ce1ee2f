// The opening plane and the ring zoom. "aragga4_.fgd" is part one's closing emblem made into a
// 256 x 256 tile for the endless perspective plane: the emblem in the middle, a smaller one on the
// tile's corners (so the plane shows a staggered lattice of them), the NORVA wordmark between,
// on an indigo field that brightens in bands around each emblem; it uses the emblem's palette.
// "demo3.fgd" is the ring zoom's picture: four broad colour fields in diagonal waves that blend
// softly into one another and tile.
#include <algorithm>
#include <optional>

#include "tools/pack/art/emblem.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/palette.h"
#include "tools/pack/art/noise.h"
#include "tools/pack/art/paint.h"
#include "tools/pack/registry.h"

namespace pack::art::part2 {
namespace {

// Distance in pixels from (x, y) to (cx, cy) on the 256 x 256 torus.
int32_t torusDistance(int x, int y, int cx, int cy) {
    int dx = std::abs(x - cx), dy = std::abs(y - cy);
    dx = std::min(dx, 256 - dx);
    dy = std::min(dy, 256 - dy);
    return intHypot(dx, dy);
}

std::optional<Image> paintPlaneTile(int detail) {
    if (detail > 4) return std::nullopt;
    Image image(256, 256);
    applyNorvaEmblemPalette(image);
    constexpr int Big = 92, Small = 34;
    const int bandWidth = 6 << std::min(detail, 2);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int32_t toBig = torusDistance(x, y, 128, 128) - Big;
            const int32_t toSmall = torusDistance(x, y, 0, 0) - Small;
            const int32_t near = std::max(0, std::min(toBig, toSmall));
            // Bright rings hugging each emblem, fading out in flat bands.
            int v = std::max(4, 34 - near / bandWidth * 5);
            if (near < 3) v = 52;
            // A faint diagonal lattice ties the field together.
            if (detail < 3 && ((x + y) & 31) == 0) v += 6;
            if (detail < 3 && ((x - y) & 31) == 0) v += 6;
            image.at(x, y) = uint8_t(EmblemBackground + std::clamp(v, 1, 63));
        }
    drawNorvaEmblem(image, 128, 128, Big, true);
    drawNorvaEmblem(image, 0, 0, Small, true);
    drawNorvaWordmark(image, 128, 232, 3, true);
    return image;
}

// Four broad colour fields round a cycle (flame and gold, lime, ice blue, violet and rose), each
// lit to a bright middle and blending softly into the next: no dark seams, so each twisted band
// of the ring zoom reads as one stroke of colour.
void fieldPalette(Image& image) {
    const GradientStop stops[] = {
        {0, {150, 20, 24}},     {70, {240, 90, 20}},   {125, {255, 200, 70}},  {190, {150, 210, 40}},
        {250, {40, 170, 50}},   {320, {20, 150, 120}}, {380, {60, 170, 240}},  {440, {170, 230, 255}},
        {500, {50, 90, 220}},   {580, {90, 40, 190}},  {640, {170, 60, 220}},  {700, {250, 120, 220}},
        {760, {220, 50, 140}},  {880, {170, 20, 70}},  {1000, {150, 20, 24}},
    };
    setGradient(image.palette, 0, 256, stops);
}

// Index i of the cycle at texture (x, y): diagonal fields, each once across the tile, bent by two
// slow waves of whole periods so the tile repeats seamlessly (the palette's ends meet).
std::optional<Image> paintDemo3(int detail) {
    if (detail > 20) return std::nullopt;
    Image image(256, 256);
    fieldPalette(image);
    const int step = 1 + detail / 2;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int32_t bend = 30 * isin(y * 2 * 16) / 65536 + 22 * isin((x - 2 * y) * 16 + 700) / 65536 +
                                 10 * isin((3 * x + y) * 16 + 1900) / 65536;
            const int v = (x + y + bend + 512) / step * step;
            image.at(x, y) = uint8_t(v & 255);
        }
    return image;
}

Bytes makePlaneTile() { return fitFgd(paintPlaneTile, 45149, "aragga4_.fgd"); }
Bytes makeDemo3() { return fitFgd(paintDemo3, 51583, "demo3.fgd"); }

}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 28, "aragga4_.fgd", makePlaneTile);
KALMORA_PACK_RESOURCE(pack::PackId::PartTwo, 29, "demo3.fgd", makeDemo3);

}  // namespace pack::art::part2
