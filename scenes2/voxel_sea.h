// scenes2/voxel_sea.h — Voxel sea: the height-mapped sea scrolls at 20 Hz.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

void voxelSeaScene();

}  // namespace scenes2
