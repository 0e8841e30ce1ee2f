// scenes2/road_rings.h — the road's ring table: ten cross-section rings of eight points that travel
// from the far end (depth 0) to the near end (depth 49) two depth steps per drawn frame and are born
// again at the far end on a new centre. A ring is an open U seen from inside: point k sits at the
// fixed angle floor(511 k / 16), from pointing right, through straight down, to left and slightly
// down. All values are the show's 16-bit screen and 8.8 sine units; indexes into the sine table
// are taken AND 511.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "resources/resource_vars.h"

namespace scenes2 {

// One point of a road ring: where it was born, where it is now, how far it has come.
struct RoadPoint {
    int16_t dirY = 0, dirX = 0;    // sine and cosine of the point's angle, 8.8
    int16_t baseX = 0, baseY = 0;  // screen position at (re)birth
    int16_t x = 0, y = 0;          // screen position now
    int16_t depth = 0;             // steps travelled since (re)birth; the same for a whole ring
};

inline constexpr int RoadRingCount = 10;
inline constexpr int RoadRingPoints = 8;
inline constexpr int16_t RoadNearestDepth = 49;  // beyond it a ring is born again
inline constexpr int16_t RoadHorizonY = 66;      // screen row of the far end

using RoadRing = std::array<RoadPoint, RoadRingPoints>;
using RoadRings = std::array<RoadRing, RoadRingCount>;

// T[d] = 27 d^2 / (60 - d): a ring's on-screen size at depth d.
using RoadGrowthTable = std::array<uint16_t, RoadNearestDepth + 1>;
RoadGrowthTable buildRoadGrowthTable();

// The angle of point k, floor(511 k / 16).
constexpr int16_t roadPointAngle(int k) { return static_cast<int16_t>(511 * k / 16); }

// The rings as the scene starts: ring r waits 5 r steps behind the far end (depth -5 r), its
// points spread around the screen's middle column.
RoadRings setUpRoadRings(const resources::SineTable& table);

// Where rings reborn in the frame at scene tick e lie: the tilt j (j / 128 pixels of height per
// point) and the swing m (the column offset of point 0 from the middle).
struct RoadCentreLine {
    int16_t tilt = 0;
    int16_t swing = 0;
};
RoadCentreLine roadCentreLine(uint16_t e, const resources::SineTable& table);

// One drawn frame's step at scene tick e: every ring moves two depth steps closer and opens up;
// a ring past the near end is born again at the far end on the frame's centre line. A ring whose
// depth is still negative keeps its set-up position.
void advanceRoadRings(RoadRings& rings, const RoadGrowthTable& growth, uint16_t e,
                      const resources::SineTable& table);

// The vertical offset of every vertex at scene tick e: the road rises from 200 rows below its place
// over ticks 0..200 and sinks again after tick 630.
int16_t roadSlide(uint16_t e);

}  // namespace scenes2
