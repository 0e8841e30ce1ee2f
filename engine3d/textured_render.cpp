// The textured-mesh renderer: transform, per-face visibility and depth keys, sort, then each face
// to a texture filler.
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

void drawSortedFaces(const TexturedMesh& mesh) {
    show::ProgramVars& p = show::program();
    const int32_t count = p.visibleFaceCount;
    if (count > depthSortRoom()) show::fatalError(show::MsgInternalError);
    const DepthEntry* entries = depthSortEntries();
    for (int32_t n = 0; n < count; ++n) {
        const int16_t f = entries[n].faceIndex;
        if (f < 0 || f >= mesh.faceCount) show::fatalError(show::MsgInternalError);
        const TexturedFace& face = mesh.faces[f];
        const int16_t* idx = faceIndices(mesh, face);
        std::array<ScreenPoint, 4> points;
        for (int k = 0; k < 3; ++k) {
            const TexturedVertex& v = mesh.vertices[idx[k]];
            points[size_t(k)] = ScreenPoint{v.screenY, v.screenX};
        }
        points[3] = points[0];
        p.currentColour = uint16_t(face.shadeLevel);
        bool clipped = false;
        if (mesh.needsClipping != 0) {
            for (int k = 0; k < 3; ++k) {
                if (!columnOnScreen(points[size_t(k)].x) || !rowOnScreen(points[size_t(k)].y)) clipped = true;
            }
        }
        if (clipped) {
            drawTexturedPolygon(face.indexCount, points.data(), face.texCoords.data(), face.texture);
        } else {
            drawTexturedTriangle(face.indexCount, points.data(), face.texCoords.data(), face.texture);
        }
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
