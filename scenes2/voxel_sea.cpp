#include "scenes2/voxel_sea.h"

namespace scenes2 {

// Not built yet: returns at once.
void voxelSeaScene() {
}

}  // namespace scenes2
