// The shape-change offsets: built from two meshes, read from the table file, added to a mesh.
#include "scenes1/man_offsets.h"

#include "resources/packed_file.h"
#include "show/fatal.h"

namespace scenes1 {
namespace {

// Shape changes are kept as one 16-bit offset per axis and vertex, in three parallel arrays that
// share one capacity. A set is allocated first, then filled by subtracting two meshes or from the
// table resource, then added to a mesh by index, and freed last. Filling and adding compare the
// capacity with the count they need before they touch the arrays.
inline constexpr int16_t SculptureOffsetsIndex = 17;

int16_t* allocValues(int16_t values) {
    uint8_t* block = show::allocBlock(int32_t(values) * 2);
    if (!block) show::fatalError(show::MsgCantAllocMemory);
    return reinterpret_cast<int16_t*>(block);
}

void checkRoom(const engine3d::GouraudMesh& mesh, const MorphOffsets& offsets) {
    if (mesh.vertexCount > offsets.capacity) show::fatalError(show::MsgInternalError);
}

// A difference beyond 16 bits wraps, and the addition in addMorphOffsets wraps back: -20000 to
// 20000 stores -25536, and adding that to -20000 gives 20000 again.
int16_t difference(int16_t to, int16_t from) { return static_cast<int16_t>(int32_t(to) - from); }

}  // namespace

MorphOffsets allocMorphOffsets(int16_t values) {
    MorphOffsets o;
    o.capacity = values;
    o.x = allocValues(values);
    o.y = allocValues(values);
    o.z = allocValues(values);
    return o;
}

void freeMorphOffsets(MorphOffsets& offsets) {
    // The loop takes the fields' addresses so that the nulls reach the struct; with capacity 0,
    // checkRoom then refuses a mesh that has vertices.
    for (int16_t** array : {&offsets.x, &offsets.y, &offsets.z}) {
        show::freeBlock(reinterpret_cast<uint8_t*>(*array));
        *array = nullptr;
    }
    offsets.capacity = 0;
}

void buildMorphOffsets(const engine3d::GouraudMesh& from, const engine3d::GouraudMesh& to, MorphOffsets& offsets) {
    if (from.vertexCount != to.vertexCount) show::fatalError(show::MsgInternalError);
    // The counts are equal here, so checking one mesh covers both.
    checkRoom(from, offsets);
    for (int j = 0; j < from.vertexCount; ++j) {
        const engine3d::GouraudVertex& a = from.vertices[j];
        const engine3d::GouraudVertex& b = to.vertices[j];
        offsets.x[j] = difference(b.x, a.x);
        offsets.y[j] = difference(b.y, a.y);
        offsets.z[j] = difference(b.z, a.z);
    }
}

void readSculptureOffsets(SculptureOffsets& sets) {
    resources::ResourceStreamPtr file = resources::openResource("dxs.dat", SculptureOffsetsIndex);
    if (!file) show::fatalError(show::MsgFilesCorrupted);
    for (MorphOffsets& set : sets) {
        // Checked before the set's first write; larger arrays pass, and their entries from 660 on
        // stay untouched.
        if (set.capacity < SculptureOffsetValues) show::fatalError(show::MsgInternalError);
        for (int16_t* array : {set.x, set.y, set.z}) {
            for (int j = 0; j < SculptureOffsetValues; ++j) {
                // Only the pack's last resource could end early; a short table is damage.
                if (!file->readInt16(array[j])) show::fatalError(show::MsgFilesCorrupted);
            }
        }
    }
    file->close();
}

// Each call adds to the current shape, so successive sets accumulate and a repeated call applies
// the change twice.
void addMorphOffsets(engine3d::GouraudMesh& mesh, const MorphOffsets& offsets) {
    checkRoom(mesh, offsets);
    for (int j = 0; j < mesh.vertexCount; ++j) {
        engine3d::GouraudVertex& v = mesh.vertices[j];
        v.x = static_cast<int16_t>(int32_t(v.x) + offsets.x[j]);
        v.y = static_cast<int16_t>(int32_t(v.y) + offsets.y[j]);
        v.z = static_cast<int16_t>(int32_t(v.z) + offsets.z[j]);
    }
}

}  // namespace scenes1
