// The voxel sea's data: the 256 x 256 height map (heights 2..250, tiling, rolling waves).
#pragma once

#include "tools/pack/art/part2/fgd_fit.h"

namespace pack::art::part2 {

ByteVector makeSeaHeights();

}  // namespace pack::art::part2
