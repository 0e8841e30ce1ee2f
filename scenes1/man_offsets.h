// scenes1/man_offsets.h — the vertex offsets of the man scene's shape changes: three arrays of
// signed 16-bit values (x, y, z), value j belonging to vertex record j (the placeholder included).
// They come either from two meshes with the same vertex list (the second minus the first) or from
// the sculpture's table file "dxs.dat": four sets, each 660 x, 660 y and 660 z values,
// little-endian, in that order (the last value of each array is not used by its 659-vertex mesh).
// Every failure ends the program through fatalError.
#pragma once

#include <array>
#include <cstdint>

#include "engine3d/mesh.h"

namespace scenes1 {

struct MorphOffsets {
    int16_t* x = nullptr;
    int16_t* y = nullptr;
    int16_t* z = nullptr;
    int16_t capacity = 0;  // values each array holds
};

inline constexpr int16_t SculptureOffsetValues = 660;
inline constexpr int SculptureOffsetSets = 4;
using SculptureOffsets = std::array<MorphOffsets, SculptureOffsetSets>;

// Three memory blocks of `values` entries each; "Can´t alloc memory" when one is missing.
MorphOffsets allocMorphOffsets(int16_t values);
void freeMorphOffsets(MorphOffsets& offsets);

// offsets[j] = to.vertex[j] - from.vertex[j] for every vertex record, cut to 16 bits. Meshes whose
// vertexCount differ, or more records than the arrays hold, end with "Internal error".
void buildMorphOffsets(const engine3d::GouraudMesh& from, const engine3d::GouraudMesh& to, MorphOffsets& offsets);

// Reads the four sets of "dxs.dat" (resource 17) into arrays of SculptureOffsetValues values.
// "The files are corrupted" when it cannot be opened or ends early.
void readSculptureOffsets(SculptureOffsets& sets);

// Adds the offsets to the base position of every vertex record (the mesh keeps the reached shape).
// More records than the arrays hold end with "Internal error".
void addMorphOffsets(engine3d::GouraudMesh& mesh, const MorphOffsets& offsets);

}  // namespace scenes1
