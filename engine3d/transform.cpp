// Rotation and perspective projection of a mesh's vertices, shared by both mesh kinds.
#include "engine3d/transform.h"

#include "engine3d/fixed_math.h"
#include "show/program.h"

namespace engine3d {
namespace {

// An otherwise on-screen mesh with one such vertex gets maxX and maxY of 5001, so needsClipping
// comes out as 1.
inline constexpr int16_t BehindViewer = 5000;  // where a vertex with D = 0 is put

// Starts inside out, minima at the far edges and maxima at 0, so the first on-screen vertex sets
// all four. With no vertex included, minX stays 320 and the box counts as needing clipping.
struct ScreenBox {
    int16_t minX = 320, minY = 200, maxX = 0, maxY = 0;

    // Rows first, then columns; the maxima end one past the largest coordinate.
    void include(int16_t x, int16_t y) {
        if (y >= maxY) maxY = cut16(y + 1);
        if (y < minY) minY = y;
        if (x >= maxX) maxX = cut16(x + 1);
        if (x < minX) minX = x;
    }
    // Compared unsigned: a negative edge, or one reaching column 319 or row 199, needs clipping.
    int16_t needsClipping() const {
        return (uint16_t(maxX) >= 320 || uint16_t(minX) >= 320 || uint16_t(maxY) >= 200 || uint16_t(minY) >= 200)
                   ? 1
                   : 0;
    }
};

template <typename Mesh>
void transformVertices(Mesh& mesh) {
    const Rotation r = rotationFor(mesh.angleA, mesh.angleB);
    const int32_t distance = mesh.distance;
    const int16_t centreX = mesh.centreX, centreY = mesh.centreY;
    ScreenBox box;
    // Vertex 0 is left out: its depth and screen position keep their old values and it does not
    // enter the box.
    for (int i = 1; i < mesh.vertexCount; ++i) {
        auto& v = mesh.vertices[i];
        const int32_t x = v.x, y = v.y, z = v.z;
        // An 8.8 factor scales by 256 and the shift by 2 leaves 64: with sa = 0 and ca = 256, y =
        // 10 gives 2560 >> 2 = 640.
        const int32_t rx = add32(mul32(x, r.sa), mul32(y, r.ca)) >> 2;
        // Double products carry 16 fraction bits, so each term drops 8 to match the z term's
        // single factor. The terms are shifted separately; shifting their difference instead could
        // change the last bit.
        const int32_t ry = add32(sub32(mul32(x, r.cacb) >> 8, mul32(y, r.sacb) >> 8), mul32(z, r.sb)) >> 2;
        const int32_t rz = sub32(sub32(mul32(x, r.casb) >> 8, mul32(y, r.sasb) >> 8), mul32(z, r.cb)) >> 2;
        v.depth = rz;
        const int32_t d = add32(rz, distance);
        int16_t screenX = BehindViewer, screenY = BehindViewer;
        // With rx = 640, D = 3200 and centreX = 160, the column is 160 + 320000 / 3200 = 260. Y'
        // is subtracted because rows grow downwards.
        if (d != 0) {
            // The quotient is cut to 16 bits before the 16-bit addition.
            screenX = cut16(centreX + cut16(div32(mul32(rx, 500), d)));
            screenY = cut16(centreY - cut16(div32(mul32(ry, 400), d)));
        }
        v.screenX = screenX;
        v.screenY = screenY;
        box.include(screenX, screenY);
    }
    mesh.minX = box.minX;
    mesh.minY = box.minY;
    mesh.maxX = box.maxX;
    mesh.maxY = box.maxY;
    mesh.needsClipping = box.needsClipping();
}

// Cutting to 16 bits cannot alter an angle's direction, since 65536 is a whole number of 512-unit
// turns.
template <typename Mesh>
void place(Mesh& mesh, int32_t centreX, int32_t centreY, int32_t angleA, int32_t angleB, int32_t distance) {
    mesh.centreX = cut16(centreX);
    mesh.centreY = cut16(centreY);
    mesh.angleA = cut16(angleA);
    mesh.angleB = cut16(angleB);
    mesh.distance = distance;
}

}  // namespace

// The mask also folds negative angles into the table: -1 becomes 511.
Rotation rotationFor(int16_t angleA, int16_t angleB) {
    const resources::SineTable& t = show::program().sineTable;
    const size_t a = size_t(angleA & 511), b = size_t(angleB & 511);
    Rotation r;
    r.sa = t.sine[a];
    r.ca = t.cosine[a];
    r.sb = t.sine[b];
    r.cb = t.cosine[b];
    r.cacb = r.ca * r.cb;
    r.sacb = r.sa * r.cb;
    r.casb = r.ca * r.sb;
    r.sasb = r.sa * r.sb;
    return r;
}

void placeTexturedMesh(TexturedMesh& mesh, int32_t centreX, int32_t centreY, int32_t angleA, int32_t angleB,
                       int32_t distance) {
    place(mesh, centreX, centreY, angleA, angleB, distance);
}

void placeGouraudMesh(GouraudMesh& mesh, int32_t centreX, int32_t centreY, int32_t angleA, int32_t angleB,
                      int32_t distance) {
    place(mesh, centreX, centreY, angleA, angleB, distance);
}

void transformTexturedMesh(TexturedMesh& mesh) { transformVertices(mesh); }
void transformGouraudMesh(GouraudMesh& mesh) { transformVertices(mesh); }

}  // namespace engine3d
