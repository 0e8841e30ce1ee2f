// The man scene's path player with shape changes.
#include "scenes1/man_morph_player.h"


#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "gfx/framebuffer.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

// The product fits 32 bits even at the extremes, 65535 x -32768. With base 100, offset -50, v = 3
// and 7 frames, -150 / 7 gives -21 and the result is 79. The frame count must not be 0.
int16_t morphed(int16_t base, int16_t offset, uint16_t v, int16_t frameCount) {
    return static_cast<int16_t>(int32_t(base) + int32_t(v) * offset / frameCount);
}

// Packs three 16-bit values per record, record 0 included, so the buffer needs six bytes for each
// vertex of the mesh.
void saveBase(const engine3d::GouraudMesh& mesh, int16_t* base) {
    for (int j = 0; j < mesh.vertexCount; ++j) {
        const engine3d::GouraudVertex& v = mesh.vertices[j];
        base[3 * j] = v.x;
        base[3 * j + 1] = v.y;
        base[3 * j + 2] = v.z;
    }
}

void restoreBase(engine3d::GouraudMesh& mesh, const int16_t* base) {
    for (int j = 0; j < mesh.vertexCount; ++j) {
        engine3d::GouraudVertex& v = mesh.vertices[j];
        v.x = base[3 * j];
        v.y = base[3 * j + 1];
        v.z = base[3 * j + 2];
    }
}

}  // namespace

void placeMorphedVertices(engine3d::GouraudMesh& mesh, const int16_t* base, const MorphOffsets& offsets, uint16_t v,
                          int16_t frameCount) {
    for (int j = 0; j < mesh.vertexCount; ++j) {
        engine3d::GouraudVertex& vertex = mesh.vertices[j];
        vertex.x = morphed(base[3 * j], offsets.x[j], v, frameCount);
        vertex.y = morphed(base[3 * j + 1], offsets.y[j], v, frameCount);
        vertex.z = morphed(base[3 * j + 2], offsets.z[j], v, frameCount);
    }
}

int16_t playMorphPath(int16_t frameCount, uint8_t stopOrder, engine3d::GouraudMesh& mesh,
                      const engine3d::Placement* path, const uint8_t* background, const MorphOffsets* offsets,
                      uint8_t* workBuffer) {
    // Required even for a plain play without offsets, because the base is saved in either case.
    if (!workBuffer) show::fatalError(show::MsgInternalError);
    if (offsets && mesh.vertexCount > offsets->capacity) show::fatalError(show::MsgInternalError);
    show::ProgramVars& p = show::program();
    int16_t* base = reinterpret_cast<int16_t*>(workBuffer);
    saveBase(mesh, base);
    p.gouraudLighting = 0;  // every frame keeps the light of the last lit render

    engine3d::startFromBackground(background);
    // Read after the background is set up, so that work does not count as elapsed time and skip
    // the first entries.
    const uint32_t start = p.TickCounter.load();
    uint16_t v = 0;
    // No 16-bit entry equals -1, so entry 0 counts as new and is drawn.
    int32_t lastDrawn = -1;
    int16_t framesDrawn = 0;
    while (!show::musicReached(stopOrder)) {
        if (int32_t(v) != lastDrawn) {
            // The entry is compared unsigned: the tick count is not held, so the loop leaves
            // as soon as it has passed the path.
            if (int32_t(v) >= frameCount) break;
            ++framesDrawn;
            engine3d::placeAt(mesh, path[v]);
            // Computed from the saved base, not from the previous frame, so truncation does not
            // build up and skipped entries do not matter. The last entry stops one step short of
            // the full offset.
            if (offsets) placeMorphedVertices(mesh, base, *offsets, v, frameCount);
            engine3d::renderGouraudMesh(mesh);
            // Undone within the same pass, so the mesh has its base positions whichever way the
            // loop ends.
            if (offsets) restoreBase(mesh, base);
            engine3d::presentAndErase(background, mesh.minX, mesh.minY, mesh.maxX, mesh.maxY);
            lastDrawn = v;
        } else {
            show::machine().idle();  // nothing new is due: wait for the next tick
        }
        v = static_cast<uint16_t>(p.TickCounter.load() - start);
    }
    // Both ways out of the loop pass here, so lighting is on again for later renders.
    p.gouraudLighting = 1;
    return framesDrawn;
}

}  // namespace scenes1
