#include "scenes2/road_rings.h"

#include <cstddef>

namespace scenes2 {
namespace {

constexpr int SetUpShift = 4;  // the scale of the set-up spread
constexpr int RunShift = 3;    // the scale of the centre line while the road runs

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }
constexpr size_t at(int32_t index) { return size_t(index & 511); }

}  // namespace

RoadGrowthTable buildRoadGrowthTable() {
    RoadGrowthTable t{};
    for (int32_t d = 0; d <= RoadNearestDepth; ++d) t[size_t(d)] = static_cast<uint16_t>(27 * d * d / (60 - d));
    return t;
}

RoadRings setUpRoadRings(const resources::SineTable& table) {
    RoadRings rings{};
    // The counter runs over a 16-point ring for every ring, of which only points 0..7 exist.
    int32_t n = 0;
    for (int r = 0; r < RoadRingCount; ++r) {
        for (int k = 0; k < 16; ++k) {
            ++n;
            if (k >= RoadRingPoints) continue;
            RoadPoint& p = rings[size_t(r)][size_t(k)];
            p.dirY = table.sine[at(roadPointAngle(k))];
            p.dirX = table.cosine[at(roadPointAngle(k))];
            p.baseX = cut16((table.cosine[at(n)] >> SetUpShift) + ((p.dirX * 10) >> 5) + 160);
            p.baseY = RoadHorizonY;
            p.x = p.baseX;
            p.y = RoadHorizonY;
            p.depth = cut16(-5 * r);
        }
    }
    return rings;
}

RoadCentreLine roadCentreLine(uint16_t e, const resources::SineTable& table) {
    RoadCentreLine line;
    line.tilt = cut16(-table.sine[at(int32_t(e) + 50)]);
    const int32_t sum = int32_t(table.sine[at(e)]) * table.cosine[at(3 * int32_t(e))] + 2 * table.sine[at(e / 6)];
    line.swing = cut16(sum >> (3 * RunShift + 1));
    return line;
}

void advanceRoadRings(RoadRings& rings, const RoadGrowthTable& growth, uint16_t e,
                      const resources::SineTable& table) {
    const RoadCentreLine line = roadCentreLine(e, table);
    const int16_t rise = cut16(table.sine[at(2 * int32_t(e))] >> RunShift);
    for (RoadRing& ring : rings) {
        for (int k = 0; k < RoadRingPoints; ++k) {
            RoadPoint& p = ring[size_t(k)];
            const int16_t cx = cut16(line.swing - 8 * k);
            const int16_t cy = cut16((k * line.tilt) >> 7);
            p.depth = cut16(p.depth + 2);
            if (p.depth > RoadNearestDepth) {
                // Born again at the far end: a short tilted line of points 8 pixels apart.
                p.baseX = p.x = cut16(cx + 160);
                p.baseY = p.y = cut16(RoadHorizonY - cy - rise);
                p.depth = 0;
            } else if (p.depth >= 0) {
                // Opens into the U: half-width T / 8 pixels, dip T / 16 pixels.
                const int32_t size = growth[size_t(p.depth)];
                p.x = cut16(p.baseX + ((size * p.dirX) >> 11));
                p.y = cut16(p.baseY + ((size * p.dirY) >> 12));
            }
        }
    }
}

int16_t roadSlide(uint16_t e) {
    if (e < 200) return cut16(200 - int32_t(e));
    if (e > 630) return cut16(int32_t(e) - 630);
    return 0;
}

}  // namespace scenes2
