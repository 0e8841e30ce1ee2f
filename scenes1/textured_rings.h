// scenes1/textured_rings.h — Textured rings: a tunnel of ten textured rings flying towards the
// viewer, the two farthest joints darkened through the shade table. Two calls: the set-up (1) loads
// the texture and the shade table and puts the rings at their start, before the helicopter; the run
// (0) flies the tunnel at 30 ticks a second until music order 28 or 1550 ticks, back at 60 Hz fades
// to white and frees what the set-up loaded. The run needs the depth-sort buffer and the texture
// edge table.
#pragma once

#include <cstdint>

namespace scenes1 {

void texturedRings(int16_t setUp);

}  // namespace scenes1
