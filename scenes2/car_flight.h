// scenes2/car_flight.h — Car flight: the Gouraud-shaded car flies over the planet picture the road
// left behind: in from the left while turning and coming closer, turning on, receding, and out to
// the left. 800 path entries, one per tick (about 13.3 s), or until music order 12; then the screen
// goes black (the palette stays). Takes the background picture (read only; the caller frees it).
// The Gouraud switches stay as the scene set them.
#pragma once

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "gfx/picture.h"

namespace scenes2 {

inline constexpr int CarPathEntries = 800;

void carFlightScene(gfx::Picture& background);

// Records the car's four segments into entries 0 .. 799 from its current placement.
void recordCarPath(engine3d::PlacementPath path, engine3d::GouraudMesh& car);

}  // namespace scenes2
