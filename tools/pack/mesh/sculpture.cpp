// The part-one sculpture ("3prtope1.gop") and its four shape changes ("dxs.dat").
//
// One sphere-topology grid of 20 x 31 vertices (plus two poles) is laid over five surfaces: the
// sculpture itself, a twisted four-lobed column, then a sea urchin, a cube standing on a corner, a
// coiled spring and an upright five-pointed star. The scene lifts the mesh so that its model
// origin sits near the bottom of the screen, so every shape stands on z = 0 and rises to about
// z = 140, within about 80 units of the axis (the screen's width at distance 20480).
// At the scene's first placement file x points right, y away from the viewer and z up.
#include <cstdio>
#include <cstdlib>

#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/primitives.h"

namespace pack::mesh {
namespace {

constexpr int Around = 20, Rings = 31;
constexpr int VertexCount = 659, FaceCount = 1265, OffsetValues = 660;

double sgnRoot4(double c) {  // sign(c) |c|^(1/4): the boxy superellipse of the cube
    const double r = std::sqrt(std::sqrt(absd(c)));
    return c < 0 ? -r : r;
}
double positivePart(double v) { return v > 0 ? v : 0; }

// Shape 0: a column of four rounded lobes twisting a quarter turn on its way up, narrow at the
// waist. v runs from the bottom pole to the top pole, u once around.
Vec3 column(double u, double v) {
    const double envelope = std::sqrt(sinTurns(v / 2));
    const double radius = envelope * (33 + 13 * cosTurns(v * 1.2 + 0.05));
    const double lobe = 1 + 0.32 * cosTurns(4 * u + 0.9 * v);
    const double z = 68 - 64 * cosTurns(v / 2);
    return {radius * lobe * cosTurns(u), radius * lobe * sinTurns(u), z};
}

// Direction on the unit sphere for the grid's (u, v): v = 0 the south pole.
Vec3 sphereDirection(double u, double v) {
    const double s = sinTurns(v / 2), c = cosTurns(v / 2);
    return {s * cosTurns(u), s * sinTurns(u), -c};
}

// Shape 1: twelve spikes in three staggered rows around a ball.
Vec3 urchin(double u, double v) {
    const double spike = positivePart(cosTurns(4 * u) * sinTurns(1.5 * v));
    const double r = 36 + 46 * spike * spike * spike;
    return sphereDirection(u, v) * r + Vec3{0, 0, 68};
}

// Shape 2: a rounded cube balanced on one corner.
Vec3 cubeOnCorner(double u, double v) {
    const double cu = cosTurns(u), su = sinTurns(u), cv = sinTurns(v / 2), sv = -cosTurns(v / 2);
    const Vec3 p = Vec3{sgnRoot4(cv) * sgnRoot4(cu), sgnRoot4(cv) * sgnRoot4(su), sgnRoot4(sv)} * 40;
    // Turn the cube's diagonal upright: -45 degrees about z, then atan(sqrt 2) about y.
    const double h = std::sqrt(0.5);
    const Vec3 q{h * (p.x + p.y), h * (p.y - p.x), p.z};
    const double c = std::sqrt(1.0 / 3), s = std::sqrt(2.0 / 3);
    return Vec3{c * q.x - s * q.z, q.y, s * q.x + c * q.z} + Vec3{0, 0, 70};
}

// Shape 3: a coiled spring, the grid's v running along the wire, u around it.
Vec3 spring(double u, double v) {
    constexpr double Turns = 2.25, Radius = 46, Rise = 100;
    const double t = v * Turns;
    const Vec3 centre{Radius * cosTurns(t), Radius * sinTurns(t), 18 + Rise * v};
    // Frame along the wire: tangent T, normal N towards the axis, B = T x N (right-handed).
    const double k = 2 * Pi * Turns * Radius;
    const Vec3 tangent = normalised(Vec3{-k * sinTurns(t), k * cosTurns(t), Rise});
    const Vec3 normal{-cosTurns(t), -sinTurns(t), 0};
    const Vec3 binormal = cross(tangent, normal);
    const double wire = 17 * std::sqrt(sinTurns(v / 2));  // closed, rounded ends
    return centre + (normal * cosTurns(u) + binormal * sinTurns(u)) * wire;
}

// Shape 4: an upright five-pointed star, 28 units thick, facing the viewer (the grid's axis
// turned onto y). Four grid columns per point: tip, flank, notch, flank.
Vec3 star(double u, double v) {
    const int column = int(std::floor(u * Around + 0.5)) % 4;
    const double outline = column == 0 ? 68 : (column == 2 ? 28 : 41);
    const double side = sinTurns(v / 2);
    const double edge = mind(1.0, 2.2 * side);
    const double ya = -14 * cosTurns(v / 2);
    // Turn the grid's axis z onto y and its u = 0 onto z (a cyclic change of axes, a rotation),
    // so the first tip points up.
    const Vec3 local{outline * edge * cosTurns(u), outline * edge * sinTurns(u), ya};
    return Vec3{local.y, local.z, local.x} + Vec3{0, 0, 72};
}

using ShapeFn = Vec3 (*)(double, double);
constexpr ShapeFn Shapes[5] = {column, urchin, cubeOnCorner, spring, star};

SculptureShapes makeShapes() {
    // Base colours: the lobes' crests in the upper ramp, winding up the column as stripes.
    Mesh base = sphereGrid(Around, Rings, column);
    // The grid adds the south fan, then two faces per quad ring by ring, then the north fan.
    for (size_t f = 0; f < base.faces.size(); ++f) {
        const int q = (int(f) - Around) / 2;
        const int ring = f < size_t(Around) ? 0 : std::min(Rings, q / Around + 1);
        const int col = f < size_t(Around) ? int(f) : q % Around;
        const double u = (col + 0.5) / Around, v = (ring + 0.5) / (Rings + 1);
        base.faces[f].attribute = cosTurns(4 * u + 0.9 * v) > 0.3 ? 128 : 0;
    }
    SculptureShapes s;
    s.base = quantise(base, VertexCount, FaceCount, "3prtope1.gop");
    s.shapes[0] = s.base.vertices;
    for (int k = 1; k < 5; ++k) {
        Mesh m = base;
        const Mesh shaped = sphereGrid(Around, Rings, Shapes[k]);
        m.positions = shaped.positions;
        // Every shape must keep the faces outside: the same winding must enclose positive volume.
        if (signedVolume(m) <= 0) {
            std::fprintf(stderr, "kalmora-pack: 3prtope1.gop: shape %d turns the mesh inside out\n", k);
            std::abort();
        }
        s.shapes[size_t(k)] = quantise(m, VertexCount, FaceCount, "3prtope1.gop").vertices;
    }
    return s;
}

Bytes makeSculpture() { return encode(sculptureShapes().base); }

Bytes makeOffsets() {
    // Four sets of x, y, z arrays of 660 little-endian int16; value j moves vertex record j, the
    // last value of each array is not used. The engine negates x on loading, so x offsets are
    // the negated differences of the file's x.
    const SculptureShapes& s = sculptureShapes();
    Bytes out;
    auto put = [&out](int v) {
        out.push_back(uint8_t(uint16_t(int16_t(v)) & 0xFF));
        out.push_back(uint8_t(uint16_t(int16_t(v)) >> 8));
    };
    for (int k = 0; k < 4; ++k)
        for (int axis = 0; axis < 3; ++axis)
            for (int j = 0; j < OffsetValues; ++j) {
                if (j == 0 || j >= VertexCount) {
                    put(0);
                    continue;
                }
                const IntVertex &from = s.shapes[size_t(k)][size_t(j)], &to = s.shapes[size_t(k) + 1][size_t(j)];
                put(axis == 0 ? -(to.x - from.x) : axis == 1 ? to.y - from.y : to.z - from.z);
            }
    return out;
}

KALMORA_PACK_RESOURCE(PackId::PartOne, 16, "3prtope1.gop", makeSculpture);
KALMORA_PACK_RESOURCE(PackId::PartOne, 17, "dxs.dat", makeOffsets);

}  // namespace

Mesh buildSculpture() { return sphereGrid(Around, Rings, column); }

const SculptureShapes& sculptureShapes() {
    static const SculptureShapes shapes = makeShapes();
    return shapes;
}

}  // namespace pack::mesh
