/*
 * Classifies the slots of a pack and computes where its parts lie, working from the size table of
 * the program that belongs to the pack. programOf links a PackId to that table, and slot names,
 * counts, sizes and offsets are read through it. Picture dimensions and mesh counts come from two
 * constant tables instead, keyed by pack number and slot index. No function changes shared state,
 * so they can be called in any order.
 */
#include "tools/pack/pack_layout.h"

#include <stdexcept>
#include <string>

namespace pack {
namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The order of the tests matters. Entry 0 is the program image whatever its size or name, and a
// zero size wins over the name, so an empty slot named with ".fgd" is Empty, not Picture. A sized
// entry whose name matches nothing throws instead of getting a default kind.
ResourceKind kindOf(int index, const resources::SizeTableEntry& e) {
    if (index == 0) return ResourceKind::ProgramImage;
    if (e.size == 0) return ResourceKind::Empty;
    if (endsWith(e.name, ".fgd")) return ResourceKind::Picture;
    if (endsWith(e.name, ".gop")) return ResourceKind::Mesh;
    if (endsWith(e.name, ".pal")) return ResourceKind::ShadeTable;
    if (e.name == "sincos.tbl") return ResourceKind::SineTable;
    if (e.name == "dxs.dat") return ResourceKind::VertexOffsets;
    if (e.name == "mar.dat") return ResourceKind::HeightMap;
    if (e.name == "OOPSUCKS.WAR") return ResourceKind::WarpFrames;
    throw std::logic_error("no kind for resource " + std::string(e.name));
}

struct PictureEntry { int pack, index; uint16_t width, height; };
constexpr PictureEntry Pictures[] = {
    {1, 1, 256, 256},  {1, 3, 1024, 50}, {1, 4, 1024, 50}, {1, 5, 1024, 50}, {1, 6, 1024, 50},
    {1, 7, 256, 256},  {1, 8, 320, 200}, {1, 9, 320, 200}, {1, 12, 320, 200}, {1, 18, 64, 54},
    {1, 19, 64, 54},   {1, 20, 64, 54},  {1, 21, 320, 200}, {1, 22, 256, 256}, {1, 28, 320, 200},
    {2, 2, 256, 256},  {2, 3, 256, 256}, {2, 4, 320, 200}, {2, 6, 256, 256}, {2, 7, 256, 256},
    {2, 9, 96, 110},   {2, 10, 256, 256}, {2, 11, 92, 117}, {2, 12, 102, 116}, {2, 13, 120, 125},
    {2, 14, 256, 256}, {2, 16, 320, 200}, {2, 17, 320, 200}, {2, 19, 320, 200}, {2, 21, 320, 200},
    {2, 22, 320, 200}, {2, 23, 320, 200}, {2, 25, 320, 200}, {2, 26, 256, 256}, {2, 28, 256, 256},
    {2, 29, 256, 256},
};

struct MeshEntry { int pack, index, vertices, faces; };
// The first column is compared with int(PackId), as in Pictures. A mesh slot left out here makes
// requiredMeshCounts return nullopt, and placeholderMesh then derives the counts from the slot's
// size.
constexpr MeshEntry Meshes[] = {
    {1, 11, 9, 12},     {1, 13, 931, 1807}, {1, 14, 833, 416}, {1, 15, 833, 416}, {1, 16, 659, 1265},
    {1, 24, 331, 626},  {1, 25, 331, 626},  {1, 26, 331, 626}, {1, 27, 897, 1722},
    {2, 5, 180, 358},   {2, 8, 1074, 1831}, {2, 15, 1684, 2580},
};

}  // namespace

std::string_view kindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::ProgramImage: return "program image";
        case ResourceKind::Empty: return "empty";
        case ResourceKind::Picture: return "picture";
        case ResourceKind::Mesh: return "mesh";
        case ResourceKind::SineTable: return "sine table";
        case ResourceKind::ShadeTable: return "shade table";
        case ResourceKind::VertexOffsets: return "vertex offsets";
        case ResourceKind::HeightMap: return "height map";
        case ResourceKind::WarpFrames: return "warp frames";
    }
    return "?";
}

resources::ProgramId programOf(PackId pack) {
    return pack == PackId::PartOne ? resources::ProgramId::PartOne : resources::ProgramId::PartTwo;
}

std::string_view packFileName(PackId pack) { return resources::programFileName(programOf(pack)); }

int slotCount(PackId pack) { return int(resources::sizeTable(programOf(pack)).size()); }

Slot slot(PackId pack, int index) {
    const auto table = resources::sizeTable(programOf(pack));
    if (index < 0 || index >= int(table.size()))
        throw std::out_of_range("no slot " + std::to_string(index) + " in " + std::string(packFileName(pack)));
    Slot s;
    s.index = index;
    s.name = table[size_t(index)].name;
    s.size = table[size_t(index)].size;
    // Slots lie back to back, so an offset is the sum of all sizes before it: sizes 100, 0, 40 put
    // slots 1 and 2 both at 100, since an empty slot takes no room.
    for (int k = 0; k < index; ++k) s.offset += table[size_t(k)].size;
    s.kind = kindOf(index, table[size_t(index)]);
    return s;
}

std::optional<PictureSize> pictureSize(PackId pack, int index) {
    for (const PictureEntry& p : Pictures)
        if (p.pack == int(pack) && p.index == index) return PictureSize{p.width, p.height};
    return std::nullopt;
}

std::optional<MeshCounts> requiredMeshCounts(PackId pack, int index) {
    for (const MeshEntry& m : Meshes)
        if (m.pack == int(pack) && m.index == index) return MeshCounts{m.vertices, m.faces};
    return std::nullopt;
}

int32_t resourceTotal(PackId pack) {
    return resources::sumSizeTable(resources::rawSizeTable(programOf(pack)));
}

int32_t driverOffset(PackId pack, int device) {
    if (device < 1 || device > 6) throw std::out_of_range("device number outside 1..6");
    // Devices count from 1 but the table from 0, so device 6 reads entry 5. The entries are
    // relative to the end of the resources.
    return resourceTotal(pack) + resources::DriverOffsets[device - 1];
}

int32_t moduleOffset(PackId pack) { return resourceTotal(pack) + resources::ModuleOffset; }

}  // namespace pack
