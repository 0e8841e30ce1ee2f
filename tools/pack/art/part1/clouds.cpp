// nubes.fgd: the cloud flight's blank texture. The plasma grows values 2..250 into it at start-up,
// so the palette over that range is a smooth sky: the clouds of the opening's dusk, deep evening
// blue in the valleys of the plasma, violet and rose on the clouds' sides, peach and white on their
// sunlit tops.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {

std::optional<Image> renderClouds(int detail) {
    if (detail > 0) return std::nullopt;
    Image image(256, 256);
    // The plasma's values spread almost evenly over the range (median near 150), so every part of
    // the ramp covers a like share of the walls: blue sky over the lower half, the warm colours in
    // the upper, and white only in the top tenth, so the cloud banks keep their shape instead of
    // flat glare.
    const GradientStop sky[] = {{0, {6, 8, 48}},          {250, {22, 42, 134}},  {430, {66, 74, 178}},
                                {580, {146, 96, 166}},   {720, {234, 132, 124}}, {850, {255, 196, 144}},
                                {940, {255, 236, 212}},  {1000, {255, 255, 255}}};
    setGradient(image.palette, 2, 249, sky);
    image.setColour(1, 6, 8, 48);
    for (int i = 251; i < 256; ++i) image.setColour(i, 255, 255, 255);
    return image;
}

namespace {
Bytes makeClouds() { return fitFgd(renderClouds, 3332, "nubes.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 1, "nubes.fgd", makeClouds);

}  // namespace pack::art::part1
