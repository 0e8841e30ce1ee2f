// What each slot of the two packs holds, beyond the size tables' sizes and names: its kind, the
// dimensions of its picture, the vertex and face counts a mesh must have where the scenes rely on
// them, and the offsets of every part of a pack file (resources, sound data, module, trailer).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "resources/size_tables.h"
#include "tools/pack/registry.h"

namespace pack {

enum class ResourceKind {
    ProgramImage,   // entry 0: identification header and zeros
    Empty,          // a slot of size 0
    Picture,        // ".fgd"
    Mesh,           // ".gop"
    SineTable,      // "sincos.tbl"
    ShadeTable,     // ".pal"
    VertexOffsets,  // "dxs.dat"
    HeightMap,      // "mar.dat"
    WarpFrames,     // "OOPSUCKS.WAR"
};

std::string_view kindName(ResourceKind kind);

resources::ProgramId programOf(PackId pack);
std::string_view packFileName(PackId pack);  // "kalmora.exe" / "kalmora.dat"
int slotCount(PackId pack);                  // size-table entries, entry 0 included

struct Slot {
    int index = 0;
    std::string_view name;
    int32_t offset = 0;  // in the pack file
    int32_t size = 0;
    ResourceKind kind = ResourceKind::Empty;
};
Slot slot(PackId pack, int index);

struct PictureSize {
    uint16_t width = 0, height = 0;
};
// The dimensions the scenes expect for a picture slot; nullopt for other kinds.
std::optional<PictureSize> pictureSize(PackId pack, int index);

struct MeshCounts {
    int vertices = 0, faces = 0;
};
// The counts the scenes rely on (a vertex list shared with another file, offsets per vertex, a
// rotor's records), or nullopt where only the size fixes them.
std::optional<MeshCounts> requiredMeshCounts(PackId pack, int index);

// Sound data and trailer, offsets in the pack file.
int32_t resourceTotal(PackId pack);
int32_t driverOffset(PackId pack, int device);  // device 1..6
int32_t moduleOffset(PackId pack);
inline constexpr int32_t TrailerSize = 35;

}  // namespace pack
