// scenes2/woman_path.h — the woman's placement path: 1250 frames recorded from her start placement
// (above the screen) as four segments (drop in over 100 frames, hold for 1100, spin away over 50),
// then a wobble laid over every frame: the distance pulses around 30720 and both angles sway.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "resources/resource_vars.h"

namespace scenes2 {

inline constexpr int16_t WomanPathFrames = 1250;
inline constexpr int32_t WomanPathBytes = WomanPathFrames * 12;

// Places the mesh where the path starts: centre (160, -160), angles -128 and 128, distance 35840.
void placeWomanAtStart(engine3d::TexturedMesh& mesh);

// Fills path entries 0 .. 1249 from the mesh's current placement (placeWomanAtStart) and leaves
// the mesh at the last recorded entry, before the wobble.
void recordWomanPath(engine3d::PlacementPath path, engine3d::TexturedMesh& mesh, const resources::SineTable& table);

}  // namespace scenes2
