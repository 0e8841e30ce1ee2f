// nubes.fgd: the cloud flight's blank texture. The plasma grows values 2..250 into it at start-up,
// so the palette over that range is a smooth sky: deep blue in the valleys of the plasma, white
// cloud tops on its peaks.
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part1/paint.h"
#include "tools/pack/art/part1/pictures.h"

namespace pack::art::part1 {

std::optional<Image> renderClouds(int detail) {
    if (detail > 0) return std::nullopt;
    Image image(256, 256);
    // The plasma's values spread evenly over the range with the median near 150: the lower two
    // thirds are sky, the top quarter cloud.
    const GradientStop sky[] = {{0, {4, 10, 50}},     {250, {14, 40, 130}},   {500, {34, 90, 200}}, {680, {90, 150, 230}},
                                {820, {180, 210, 245}}, {920, {235, 242, 255}}, {1000, {255, 255, 255}}};
    setGradient(image.palette, 2, 249, sky);
    image.setColour(1, 4, 10, 50);
    for (int i = 251; i < 256; ++i) image.setColour(i, 255, 255, 255);
    return image;
}

namespace {
Bytes makeClouds() { return fitFgd(renderClouds, 3332, "nubes.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 1, "nubes.fgd", makeClouds);

}  // namespace pack::art::part1
