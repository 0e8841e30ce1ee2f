// The voxel sea's data: the 256 x 256 height map (heights 2..250, tiling, rolling waves).
#pragma once

#include "tools/pack/art/fgd_encoder.h"

namespace pack::art::part2 {

Bytes makeSeaHeights();

}  // namespace pack::art::part2
