// The textured-mesh renderer: transform, per-face visibility and depth keys, sort, then each face
// to a texture filler.
#include <algorithm>
#include <array>

#include "engine3d/depth_sort.h"
#include "engine3d/face_tests.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "show/fatal.h"
#include "show/program.h"

namespace engine3d {
namespace {

const int16_t* faceIndices(const TexturedMesh& mesh, const TexturedFace& face) {
    return mesh.indexList + uint16_t(face.firstIndex);
}

// Marks every face visible or not and appends the visible ones; returns how many it appended.
template <typename Append>
int32_t collectVisibleFaces(TexturedMesh& mesh, Append&& append) {
    int32_t count = 0;
    for (int f = 0; f < mesh.faceCount; ++f) {
        TexturedFace& face = mesh.faces[f];
        const int16_t* idx = faceIndices(mesh, face);
        const TexturedVertex& p0 = mesh.vertices[idx[0]];
        const TexturedVertex& p1 = mesh.vertices[idx[1]];
        const TexturedVertex& p2 = mesh.vertices[idx[2]];
        const TexturedVertex& p3 = mesh.vertices[idx[3]];
        bool visible = detail::touchesScreen(p0, p1, p2, p3);
        if (visible) visible = detail::screenCross(p0, p1, p2) >= 0;  // zero-area faces are drawn
        face.visible = visible ? 1 : 0;
        if (visible) append(count++, cut16(detail::faceDepth(p0, p1, p2, p3)), int16_t(f));
    }
    return count;
}

// The points of the sorted faces are gathered a batch at a time before the batch is filled, so that
// their loads overlap one another instead of each waiting for the face before to be filled.
inline constexpr int32_t GatherBatch = 32;

struct GatheredFace {
    std::array<ScreenPoint, 4> points;
    const TexturedFace* face = nullptr;
    bool offScreen = false;  // a corner lies off the screen
};

void drawSortedFaces(const TexturedMesh& mesh) {
    show::ProgramVars& p = show::program();
    const int32_t count = p.visibleFaceCount;
    if (count > depthSortRoom()) show::fatalError(show::MsgInternalError);
    const DepthEntry* entries = depthSortEntries();
    const TexturedVertex* const vertices = mesh.vertices;
    const TexturedFace* const faces = mesh.faces;
    const int16_t* const indexList = mesh.indexList;
    const int16_t faceCount = mesh.faceCount;
    const bool clipping = mesh.needsClipping != 0;
    std::array<GatheredFace, GatherBatch> batch;
    for (int32_t start = 0; start < count; start += GatherBatch) {
        const int32_t size = std::min(GatherBatch, count - start);
        int32_t gathered = 0;
        for (; gathered < size; ++gathered) {
            const int16_t f = entries[start + gathered].faceIndex;
            if (f < 0 || f >= faceCount) break;  // the faces before it are drawn first
            GatheredFace& g = batch[size_t(gathered)];
            g.face = &faces[f];
            const int16_t* idx = indexList + uint16_t(g.face->firstIndex);
            bool offScreen = false;
            for (int k = 0; k < 3; ++k) {
                const TexturedVertex& v = vertices[idx[k]];
                g.points[size_t(k)] = ScreenPoint{v.screenY, v.screenX};
                if (!columnOnScreen(v.screenX) || !rowOnScreen(v.screenY)) offScreen = true;
            }
            g.points[3] = g.points[0];
            g.offScreen = offScreen;
        }
        for (int32_t k = 0; k < gathered; ++k) {
            const GatheredFace& g = batch[size_t(k)];
            const TexturedFace& face = *g.face;
            p.currentColour = uint16_t(face.shadeLevel);
            if (clipping && g.offScreen) {
                drawTexturedPolygon(face.indexCount, g.points.data(), face.texCoords.data(), face.texture);
            } else {
                drawTexturedTriangle(face.indexCount, g.points.data(), face.texCoords.data(), face.texture);
            }
        }
        if (gathered < size) show::fatalError(show::MsgInternalError);
    }
}

}  // namespace

void renderTexturedMesh(TexturedMesh& mesh, int16_t mode) {
    transformTexturedMesh(mesh);
    if (mode == RenderTransformOnly) return;
    const int32_t count =
        withDepthAppend(mesh.faceCount, [&](auto&& append) { return collectVisibleFaces(mesh, append); });
    show::program().visibleFaceCount = cut16(count);
    sortDepthEntries(0, count - 1);
    drawSortedFaces(mesh);
}

void redrawTexturedMesh(TexturedMesh& mesh, int16_t) { drawSortedFaces(mesh); }

}  // namespace engine3d
