// PLACEHOLDER pictures: a vertical gradient in a hue of the slot's own, labelled with the slot's
// name in the packs' font; a few slots whose pixels are data get neutral data instead.
#include <stdexcept>
#include <string>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/font.h"
#include "tools/pack/art/noise.h"
#include "tools/pack/art/palette.h"
#include "tools/pack/placeholders/placeholders.h"

namespace pack::placeholders {
namespace {

using art::Image;
using art::Rgb;

Image labelledGradient(PackId pack, int index, uint16_t w, uint16_t h, int detail) {
    Image img(w, h);
    const uint32_t hue = art::hash32(uint32_t(pack), uint32_t(index), 77);
    const Rgb dark{uint8_t(hue & 0x3F), uint8_t((hue >> 8) & 0x3F), uint8_t(64 + ((hue >> 16) & 0x3F))};
    const Rgb light{uint8_t(160 + ((hue >> 4) & 0x5F)), uint8_t(160 + ((hue >> 12) & 0x5F)), uint8_t(200 + ((hue >> 20) & 0x37))};
    art::setRamp(img.palette, 0, 240, dark, light);
    art::setRamp(img.palette, 240, 16, {0, 0, 0}, {255, 255, 255});
    if (detail >= 2) return img;  // one colour
    // 24 bands from top to bottom: long runs across rows.
    for (int y = 0; y < h; ++y) {
        const uint8_t v = uint8_t((y * 24 / h) * 10);
        for (int x = 0; x < w; ++x) img.at(x, y) = v;
    }
    if (detail == 0) {
        const std::string name(slot(pack, index).name);
        art::TextStyle style;
        style.scale = w >= 200 ? 2 : 1;
        style.rampTop = 255;
        style.rampBottom = 246;
        style.shadow = true;
        style.shadowColour = 240;
        style.shadowDx = style.shadowDy = style.scale;
        const int lineH = art::textHeight(style) + 2 * style.scale;
        int y = h / 2 - lineH;
        if (y < 1) y = 1;
        art::drawTextCentred(img, w / 2, y, "placeholder", style);
        art::drawTextCentred(img, w / 2, y + lineH, name, style);
    }
    return img;
}

Image greyImage(uint16_t w, uint16_t h) {
    Image img(w, h);
    for (int i = 0; i < 256; ++i) img.setColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    return img;
}

}  // namespace

Image placeholderPictureImage(PackId pack, int index, int detail) {
    const auto dims = pictureSize(pack, index);
    if (!dims) throw std::logic_error("placeholder picture for a slot without dimensions");
    const uint16_t w = dims->width, h = dims->height;
    if (pack == PackId::PartOne && index == 1) {
        // nubes.fgd: every pixel 0 under a sky ramp (the cloud scene paints over 2..250).
        Image img(w, h);
        art::setRamp(img.palette, 0, 2, {0, 0, 40}, {0, 0, 60});
        const Rgb sky[] = {{10, 30, 120}, {60, 120, 210}, {250, 250, 255}};
        art::setGradient(img.palette, 2, 249, sky);
        return img;
    }
    if (pack == PackId::PartOne && (index == 18 || index == 19)) {
        // Lens maps: 2 x (offset + 64) = 128 is no displacement; the horizontal map marks the
        // outside of the ball with FEh.
        Image img = greyImage(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;  // doubled distances from the centre
                const bool inside = dx * dx + dy * dy <= (h - 2) * (h - 2);
                img.at(x, y) = index == 19 && !inside ? 0xFE : 128;
            }
        return img;
    }
    if (pack == PackId::PartOne && index == 20) return greyImage(w, h);  // brightness map: no highlight
    if (pack == PackId::PartTwo && index == 19) {
        // voxel.fgd: one colour; the palette is the sea's ramp, black through blue-grey to white.
        Image img(w, h);
        const Rgb ramp[] = {{0, 0, 0}, {70, 90, 120}, {255, 255, 255}};
        art::setGradient(img.palette, 0, 256, ramp);
        return img;
    }
    return labelledGradient(pack, index, w, h, detail);
}

Bytes placeholderPicture(PackId pack, int index) {
    const Slot s = slot(pack, index);
    const art::PictureRenderer render = [&](int detail) -> std::optional<Image> {
        if (detail > 2) return std::nullopt;
        return placeholderPictureImage(pack, index, detail);
    };
    return art::fitFgd(render, size_t(s.size), s.name);
}

}  // namespace pack::placeholders
