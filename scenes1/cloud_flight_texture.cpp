#include "scenes1/cloud_flight_texture.h"

#include <algorithm>

#include "show/random.h"

namespace scenes1 {
namespace {

// One run of the plasma over the texture; `calls` counts every call, also those that stop at once.
struct Plasma {
    uint8_t* texels;
    uint32_t& randomState;
    int32_t calls = 0;

    // Offsets wrap at 64 KB, as the 16-bit offset into the texture's block does.
    uint8_t& at(uint16_t x, uint16_t y) const { return texels[uint16_t(256 * y + x)]; }

    void setIfBlank(uint16_t x, uint16_t y, int32_t sum, uint16_t size) {
        uint8_t& texel = at(x, y);
        if (texel == 0) texel = cloudDisplace(sum, 2, size, show::nextRandom(randomState));
    }

    void run(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
        ++calls;
        if (uint16_t(x1 - x0) < 2 && uint16_t(y1 - y0) < 2) return;
        const int32_t c00 = at(x0, y0), c01 = at(x0, y1), c10 = at(x1, y0), c11 = at(x1, y1);
        const auto xm = uint16_t((x0 + x1) >> 1), ym = uint16_t((y0 + y1) >> 1);
        const auto size = uint16_t((x1 - x0) + (y1 - y0));
        // Edge midpoints a neighbouring square has set already keep their value, so the squares
        // meet without seams; the centre is always new.
        setIfBlank(xm, y0, c00 + c10, size);
        setIfBlank(x0, ym, c00 + c01, size);
        setIfBlank(x1, ym, c10 + c11, size);
        setIfBlank(xm, y1, c01 + c11, size);
        at(xm, ym) = cloudDisplace(c00 + c01 + c10 + c11, 4, size, show::nextRandom(randomState));
        run(x0, y0, xm, ym);
        run(xm, y0, x1, ym);
        run(x0, ym, xm, y1);
        run(xm, ym, x1, y1);
    }
};

}  // namespace

uint8_t cloudDisplace(int32_t sum, int16_t n, uint16_t size, int16_t random) {
    // The spread is a 16-bit product; the scaling by the draw is 32-bit.
    const int32_t spread = int16_t(uint16_t(size * 5u));
    const int32_t v = int32_t(random) * spread / 32768;
    const int32_t value = int16_t((sum + 2 * int32_t(size) - v) / n);
    return uint8_t(std::clamp<int32_t>(value, 2, 250));
}

int32_t growCloudTexture(uint8_t* texels) {
    texels[0] = CloudSeedValue;
    Plasma plasma{texels, show::program().randomState};
    plasma.run(0, 0, 256, 256);
    return plasma.calls;
}

}  // namespace scenes1
