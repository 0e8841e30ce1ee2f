// PLACEHOLDER data tables: vertex offsets, the sea's height map, the warp frames and the shade
// tables, each in its format and of its exact size.
#include <stdexcept>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/noise.h"
#include "tools/pack/art/shade_table.h"
#include "tools/pack/placeholders/placeholders.h"

namespace pack::placeholders {
namespace {

void put16(Bytes& out, int v) {
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

}  // namespace

Bytes placeholderVertexOffsets() {
    // Four sets of x, y, z arrays of 660 signed 16-bit offsets: all zero, so the sculpture keeps
    // its shape through its four changes.
    return Bytes(4 * 3 * 660 * 2, 0);
}

Bytes placeholderHeightMap() {
    // Rolling waves: whole numbers of sine periods across the map, so it tiles. Heights 2..250.
    Bytes map(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int64_t a = art::isin(x * 4096 * 2 / 256 + y * 4096 / 256);
            const int64_t b = art::isin(y * 4096 * 3 / 256 - x * 4096 / 256);
            const int64_t c = art::icos((x + y) * 4096 * 5 / 256);
            const int64_t h = 126 + ((a * 60 + b * 45 + c * 18) >> 16);
            map[size_t(y) * 256 + size_t(x)] = uint8_t(h < 2 ? 2 : (h > 250 ? 250 : h));
        }
    return map;
}

Bytes placeholderWarpFrames() {
    // 19 frames of the undistorted 10 x 10 lattice, row by row, each point y then x.
    Bytes out;
    out.reserve(7600);
    for (int frame = 0; frame < 19; ++frame)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                put16(out, 199 * j / 9);
                put16(out, 319 * i / 9);
            }
    return out;
}

Bytes placeholderShadeTable(PackId pack, int index, const SlotBytes& otherSlot) {
    // textu2.pal shades the tunnel texture (textu3.fgd, index 22) of part one; road.pal the road
    // texels, which index the planet picture's colours 0..127 (froad.fgd, index 16) of part two.
    int source = 0;
    art::ShadeTableOptions options;
    if (pack == PackId::PartOne && index == 23) {
        source = 22;
    } else if (pack == PackId::PartTwo && index == 27) {
        source = 16;
        options.searchCount = 128;
    } else {
        throw std::logic_error("no picture for shade table " + std::to_string(index));
    }
    const art::Image picture = art::decodeFgd(otherSlot(source));
    return art::buildShadeTable(picture.palette, options);
}

}  // namespace pack::placeholders
