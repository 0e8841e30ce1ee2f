// The Gouraud-mesh renderer: transform, culling and depth keys, sort, per-vertex light, then each
// face to a Gouraud filler.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine3d/depth_sort.h"
#include "engine3d/face_tests.h"
#include "engine3d/gouraud_fill.h"
#include "engine3d/mesh_render.h"
#include "engine3d/transform.h"
#include "show/program.h"

namespace engine3d {
namespace {

inline constexpr int32_t NearestDepth = 50;  // faces whose mean depth plus distance is below are dropped

const int16_t* faceIndices(const GouraudMesh& mesh, const GouraudFace& face) {
    return mesh.indexList + uint16_t(face.firstIndex);
}

template <typename Append>
int32_t collectVisibleFaces(const GouraudMesh& mesh, bool twoSided, Append&& append) {
    int32_t count = 0;
    for (int f = 0; f < mesh.faceCount; ++f) {
        const int16_t* idx = faceIndices(mesh, mesh.faces[f]);
        const GouraudVertex& p0 = mesh.vertices[idx[0]];
        const GouraudVertex& p1 = mesh.vertices[idx[1]];
        const GouraudVertex& p2 = mesh.vertices[idx[2]];
        const GouraudVertex& p3 = mesh.vertices[idx[3]];
        if (!detail::touchesScreen(p0, p1, p2, p3)) continue;
        if (!twoSided && detail::screenCross(p0, p1, p2) <= 0) continue;  // zero-area faces are culled
        const int32_t key = detail::faceDepth(p0, p1, p2, p3);
        if (add32(key, mesh.distance) < NearestDepth) continue;
        append(count++, cut16(key), int16_t(f));
    }
    return count;
}

// The light of a vertex is the size of its normal's rotated depth component, so faces turned
// towards and away from the viewer are lit alike.
void lightVertices(GouraudMesh& mesh, int16_t lightScale) {
    const Rotation r = rotationFor(mesh.angleA, mesh.angleB);
    for (int i = 1; i < mesh.vertexCount; ++i) {
        GouraudVertex& v = mesh.vertices[i];
        const int32_t n = sub32(sub32(mul32(v.nx, r.casb) >> 8, mul32(v.ny, r.sasb) >> 8), mul32(v.nz, r.cb));
        const int32_t light = lightScale == 128 ? -(n >> 9) : mul32(-(n >> 8), lightScale) >> 8;
        v.light = uint8_t(std::llabs(int64_t(light)) & 0xFF);  // |L|, low 8 bits
    }
}

// Writes a sorted face's four points for the fillers; returns whether one of its corners lies off
// the screen.
inline bool gatherPoints(const GouraudVertex* vertices, const int16_t* idx, uint8_t baseColour, GouraudPoint* points) {
    bool offScreen = false;
    for (int k = 0; k < 3; ++k) {
        const GouraudVertex& v = vertices[idx[k]];
        points[k] = GouraudPoint{v.screenX, v.screenY, cut16(baseColour + v.light)};
        if (!columnOnScreen(v.screenX) || !rowOnScreen(v.screenY)) offScreen = true;
    }
    points[3] = points[0];
    return offScreen;
}

// The points of the sorted faces are gathered a batch at a time before the batch is filled, so that
// their loads overlap one another instead of each waiting for the face before to be filled.
inline constexpr int32_t GatherBatch = 32;

void drawSortedFaces(const GouraudMesh& mesh, int32_t count) {
    const DepthEntry* entries = depthSortEntries();
    const GouraudVertex* const vertices = mesh.vertices;
    const GouraudFace* const faces = mesh.faces;
    const int16_t* const indexList = mesh.indexList;
    const bool clipping = mesh.needsClipping != 0;
    std::array<std::array<GouraudPoint, 4>, GatherBatch> points;
    std::array<bool, GatherBatch> offScreen;
    std::array<int16_t, GatherBatch> indexCount;
    for (int32_t start = 0; start < count; start += GatherBatch) {
        const int32_t batch = std::min(GatherBatch, count - start);
        for (int32_t k = 0; k < batch; ++k) {
            const GouraudFace& face = faces[entries[start + k].faceIndex];
            indexCount[size_t(k)] = face.indexCount;
            offScreen[size_t(k)] =
                gatherPoints(vertices, indexList + uint16_t(face.firstIndex), face.baseColour, points[size_t(k)].data());
        }
        for (int32_t k = 0; k < batch; ++k) {
            if (!clipping || !offScreen[size_t(k)]) {
                drawGouraudTriangle(indexCount[size_t(k)], points[size_t(k)].data());
            } else {
                drawGouraudPolygon(indexCount[size_t(k)], points[size_t(k)].data());
            }
        }
    }
}

}  // namespace

void renderGouraudMesh(GouraudMesh& mesh) {
    show::ProgramVars& p = show::program();
    transformGouraudMesh(mesh);
    if (p.gouraudBlendMode != 0) p.gouraudTwoSided = 1;  // and it stays 1
    const bool twoSided = p.gouraudTwoSided != 0;
    const int32_t count =
        withDepthAppend(mesh.faceCount, [&](auto&& append) { return collectVisibleFaces(mesh, twoSided, append); });
    sortDepthEntries(0, count - 1);
    if (p.gouraudLighting != 0) lightVertices(mesh, p.gouraudLightScale);
    if (p.gouraudBlendMode == GouraudBlendNoDraw) return;
    drawSortedFaces(mesh, count);
}

}  // namespace engine3d
