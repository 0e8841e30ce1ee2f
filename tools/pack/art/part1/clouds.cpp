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
    gradient(image, 2, 249,
             {{6, 14, 64}, {18, 48, 150}, {46, 104, 210}, {120, 172, 236}, {206, 226, 250}, {255, 255, 255}});
    image.setColour(1, 6, 14, 64);
    for (int i = 251; i < 256; ++i) image.setColour(i, 255, 255, 255);
    return image;
}

namespace {
Bytes makeClouds() { return fitFgd(renderClouds, 3332, "nubes.fgd"); }
}  // namespace

KALMORA_PACK_RESOURCE(pack::PackId::PartOne, 1, "nubes.fgd", makeClouds);

}  // namespace pack::art::part1
