// Cube texture rectangles and environment mapping.
#include "engine3d/texture_coords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine3d/fixed_math.h"
#include "engine3d/transform.h"
#include "resources/exact_math.h"
#include "show/program.h"

namespace engine3d {
namespace {

// A table entry for a component value already shifted to 8.8 whole units; out-of-range values use
// the nearest end.
int16_t lookUp(const std::array<int16_t, EnvMapEntries>& table, int32_t component) {
    return table[size_t(std::clamp(component + 256, 0, EnvMapEntries - 1))];
}

// The seam adjustment: a face whose columns straddle the 0/255 wrap gets them pulled together so
// the span does not run the long way round the texture. Each difference is a 16-bit value.
void adjustSeam(int16_t& first, int16_t& second) {
    if (cut16(first - second) > 127) {
        first = cut16(second + 126);
    } else if (cut16(second - first) > 127) {
        second = cut16(first + 126);
    }
}

}  // namespace

void mapTextureOntoCube(TexturedMesh& mesh, const gfx::Picture* texture, int16_t left, int16_t top, int16_t right,
                        int16_t bottom) {
    const TexCoord evenSlots[4] = {{bottom, left}, {bottom, right}, {top, right}, {bottom, left}};
    const TexCoord oddSlots[4] = {{bottom, left}, {top, right}, {top, left}, {bottom, left}};
    const int faces = std::min<int>(12, mesh.faceCount);
    for (int f = 0; f < faces; ++f) {
        TexturedFace& face = mesh.faces[f];
        const TexCoord* slots = (f % 2 == 0) ? evenSlots : oddSlots;
        for (int k = 0; k < 4; ++k) face.texCoords[size_t(k)] = slots[k];
        face.texture = texture;
    }
}

void buildEnvMapTables() {
    EnvMapTables& t = show::program().envMapTables;
    const double pi = std::numbers::pi;
    for (int i = 0; i < EnvMapEntries; ++i) {
        const double c = double(i - 256) / 256.0;
        // acos(-1) * 256 / pi is 256, which wraps to 0.
        t.arcCosine[size_t(i)] = int16_t(int32_t(std::trunc(resources::exactAcos(c) * 256.0 / pi)) & 255);
        t.arcSine[size_t(i)] = int16_t(int32_t(std::trunc((resources::exactAsin(c) + pi / 2) * 256.0 / pi)) & 255);
    }
}

void releaseEnvMapTables() {}

void adjustSeamColumns(TexCoord* slots) {
    adjustSeam(slots[0].column, slots[1].column);
    adjustSeam(slots[2].column, slots[1].column);
    adjustSeam(slots[2].column, slots[0].column);
}

void applyEnvMap(TexturedMesh& mesh, const gfx::Picture* texture) {
    const EnvMapTables& t = show::program().envMapTables;
    // The second angle turned by a quarter: B becomes the normal's vertical component after the
    // mesh's rotation (the Y' formula without its shift), A its horizontal one (the X' formula).
    const Rotation r = rotationFor(mesh.angleA, cut16(mesh.angleB + 128));
    const int32_t pq = r.sb * r.ca, qq = r.sa * r.sb;
    const auto coordOf = [&](const TexturedVertex& v) {
        const int32_t a = add32(mul32(v.nx, r.sa), mul32(v.ny, r.ca));
        const int32_t b = sub32(sub32(mul32(v.nx, pq) >> 8, mul32(v.ny, qq) >> 8), mul32(v.nz, r.cb));
        return TexCoord{lookUp(t.arcCosine, b >> 8), lookUp(t.arcSine, a >> 8)};
    };
    // A vertex's coordinate depends on its normal only, so each is worked out once for all the
    // faces that share it (the loader's limit bounds the vertex count).
    static thread_local std::array<TexCoord, MaxTexturedVertices> vertexCoords;
    const int vertices = std::clamp<int>(mesh.vertexCount, 0, MaxTexturedVertices);
    for (int i = 0; i < vertices; ++i) vertexCoords[size_t(i)] = coordOf(mesh.vertices[i]);
    const int16_t* const indexList = mesh.indexList;
    TexturedFace* const faces = mesh.faces;
    const int16_t faceCount = mesh.faceCount;
    for (int f = 0; f < faceCount; ++f) {
        TexturedFace& face = faces[f];
        face.texture = texture;
        const int16_t* idx = indexList + uint16_t(face.firstIndex);
        const int16_t i0 = idx[0], i1 = idx[1], i2 = idx[2];
        // Compared unsigned: a negative index is beyond the table as well.
        if (uint32_t(int32_t(i0)) < uint32_t(vertices) && uint32_t(int32_t(i1)) < uint32_t(vertices) &&
            uint32_t(int32_t(i2)) < uint32_t(vertices)) {
            face.texCoords[0] = vertexCoords[size_t(i0)];
            face.texCoords[1] = vertexCoords[size_t(i1)];
            face.texCoords[2] = vertexCoords[size_t(i2)];
        } else {
            for (int k = 0; k < 3; ++k) {
                const int16_t i = idx[k];
                face.texCoords[size_t(k)] =
                    i >= 0 && i < vertices ? vertexCoords[size_t(i)] : coordOf(mesh.vertices[i]);
            }
        }
        face.texCoords[3] = face.texCoords[0];  // the closing slot keeps the column from before the seam fix
        // Columns no more than 127 apart leave every step of the seam fix with nothing to do.
        const int32_t c0 = face.texCoords[0].column, c1 = face.texCoords[1].column, c2 = face.texCoords[2].column;
        if (std::max({c0, c1, c2}) - std::min({c0, c1, c2}) > 127) adjustSeamColumns(face.texCoords.data());
    }
}

}  // namespace engine3d
