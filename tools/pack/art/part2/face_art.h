// The face warp scene's data shared with its checks: the warp lattice and frames.
#pragma once

#include <array>
#include <cstdint>

#include "tools/pack/art/fgd_encoder.h"

namespace pack::art::part2 {

struct WarpPoint {
    int16_t y = 0, x = 0;
};
// P[j][i]: row j (y) outer, column i (x) inner, as the frames store them.
using WarpGrid = std::array<std::array<WarpPoint, 10>, 10>;

inline constexpr int WarpFrameCount = 19;

// The undistorted lattice: y = 199 j / 9, x = 319 i / 9.
WarpGrid warpLattice();
// Frame f (0..18) of "OOPSUCKS.WAR".
WarpGrid warpFrame(int f);
Bytes makeWarpFrames();  // all 19 frames, 400 bytes each

}  // namespace pack::art::part2
