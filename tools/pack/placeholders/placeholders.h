// PLACEHOLDER CONTENT. Stand-ins of the exact size and a valid format for every slot that no
// generator has registered yet, so that both packs always build and every scene can run. The
// assembler asks the registry first; a registered generator replaces its placeholder without any
// change here. Nothing in this folder is meant to be looked at for long.
#pragma once

#include <functional>

#include "tools/pack/art/image.h"
#include "tools/pack/mesh_format.h"
#include "tools/pack/pack_layout.h"
#include "tools/pack/registry.h"

namespace pack::placeholders {

// The bytes of another slot of the same pack (a shade table takes its picture's palette).
using SlotBytes = std::function<Bytes(int index)>;

// The placeholder for a slot (never for entry 0 or an empty slot).
Bytes makePlaceholder(PackId pack, int index, const SlotBytes& otherSlot);

// Placeholder pictures: a labelled gradient, or a neutral data map where the scene reads values.
Bytes placeholderPicture(PackId pack, int index);
art::Image placeholderPictureImage(PackId pack, int index, int detail);

// The cube exactly as the donut scene expects it: 9 vertices (placeholder, corners +-40), 12
// faces of attribute -103, faces 2s and 2s+1 forming side s (the first and third corners of the
// even face are the first and second of the odd face).
MeshData cubeMesh();
// A sphere of the slot's counts, padded with repeated vertices and degenerate faces.
MeshData sphereMesh(int vertices, int faces, int radius, int16_t attribute);
Bytes placeholderMesh(PackId pack, int index);

Bytes placeholderVertexOffsets();             // dxs.dat: no shape change
Bytes placeholderHeightMap();                 // mar.dat: rolling waves that tile
Bytes placeholderWarpFrames();                // OOPSUCKS.WAR: 19 undistorted lattices
Bytes placeholderShadeTable(PackId pack, int index, const SlotBytes& otherSlot);

// A silent 8-channel GDM module whose orders start when the scenes expect them.
Bytes placeholderModule(PackId pack);
// The order start times it aims at, in seconds from the start of the music (index = order), and
// how long the last order lasts.
std::vector<double> moduleOrderTargets(PackId pack);
inline constexpr double LastOrderSeconds = 10.0;

}  // namespace pack::placeholders
