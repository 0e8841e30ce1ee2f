// scenes1/man_morph_player.h — the man scene's own path player: shows the path entry due by the
// ticks elapsed since it started, rendering the Gouraud mesh with the light values of its last lit
// render, and, when offsets are given, with every vertex moved part of the way from its base
// position towards base + offset (entry v of n frames: base + v x offset / n, truncating).
//
// Unlike the engine's Gouraud player it does not hold at the last entry: once the ticks pass the
// frame count it leaves, possibly without having drawn the last entries. While soundActive is set,
// the music reaching the stop order ends it at once. The mesh's base positions are the same on
// return as on entry; it is left at the placement of the last entry drawn.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "scenes1/man_offsets.h"

namespace scenes1 {

// Bytes of work buffer per vertex record: the base x, y and z kept while a shape change runs.
inline constexpr int32_t MorphWorkBytesPerVertex = 6;

// Vertex record j := base j + v x offset j / frameCount (32-bit signed product, truncating
// division, cut to 16 bits) for every record of the mesh; `base` holds x, y, z per record.
void placeMorphedVertices(engine3d::GouraudMesh& mesh, const int16_t* base, const MorphOffsets& offsets, uint16_t v,
                          int16_t frameCount);

// Plays path[0 .. frameCount-1] over the background (64000 pixels, or none for colour 0); offsets
// may be none for a plain play. Returns the number of frames drawn. A missing work buffer, or
// offsets that hold fewer values than the mesh has vertex records, end with "Internal error".
int16_t playMorphPath(int16_t frameCount, uint8_t stopOrder, engine3d::GouraudMesh& mesh,
                      const engine3d::Placement* path, const uint8_t* background, const MorphOffsets* offsets,
                      uint8_t* workBuffer);

}  // namespace scenes1
