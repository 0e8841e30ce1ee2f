// scenes1/helicopter_flight_path.h — the helicopter's flight: four recorded segments (rise, hover,
// spin, leave to the upper left), then smoothed and made to sway: every played entry moves halfway
// towards the screen's middle with a small sine sway of position, angles and distance.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"

namespace scenes1 {

inline constexpr int HelicopterPathEntries = 1000;  // the block's room
inline constexpr int HelicopterPathPlayed = 550;    // entries recorded and played

// Records entries 0 .. 549 from the helicopter's current placement (left at entry 549), then sways
// them. Entries 550 .. 999 are not touched.
void recordHelicopterPath(engine3d::PlacementPath path, engine3d::GouraudMesh& helicopter);

}  // namespace scenes1
