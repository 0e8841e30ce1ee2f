// The ring meshes: the two linked donuts of part one, the textured cube that carries their image,
// and part two's gold ring.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/primitives.h"

namespace pack::mesh {

Mesh buildDonuts() {
    // Two tori of 16 x 8, linked: each passes through the other's hole. Ring one faces the viewer
    // (around z), ring two stands across it (around x); together about 280 units wide, which fits
    // the screen at distance 35840. Every fourth segment is a stripe of the third ramp, so the spin
    // reads at a glance.
    constexpr double R = 76, r = 26;
    Mesh out;
    for (int ring = 0; ring < 2; ++ring) {
        Mesh t = torus(16, 8, R, r);
        for (size_t f = 0; f < t.faces.size(); ++f) {
            const int segment = int(f / 2) % 16;
            t.faces[f].attribute = segment % 4 == 0 ? int16_t(64) : int16_t(ring == 0 ? 128 : 192);
        }
        const Affine place = ring == 0 ? translation({0, -R / 2, 0})
                                       : compose(translation({0, R / 2, 0}), rotationY(0.25));
        out.append(transformed(t, place));
    }
    return out;
}

Mesh buildCube() {
    // Vertex 1 is (-40, -40, 40); each side is a quad a, b, c, d wound counter-clockwise seen from
    // outside, split into (a, b, c) and (a, c, d) as the cube texture mapping expects.
    static const int corners[8][3] = {{-40, -40, 40}, {40, -40, 40}, {40, 40, 40}, {-40, 40, 40},
                                      {-40, -40, -40}, {40, -40, -40}, {40, 40, -40}, {-40, 40, -40}};
    static const int sides[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {4, 5, 1, 0}, {3, 2, 6, 7}, {5, 6, 2, 1}, {0, 3, 7, 4}};
    Mesh m;
    for (const auto& c : corners) {
        const Vec3 p{double(c[0]), double(c[1]), double(c[2])};
        m.addVertex(p, normalised(p));
    }
    for (const auto& s : sides) {
        m.addFace(s[0], s[1], s[2], -103);
        m.addFace(s[0], s[2], s[3], -103);
    }
    return m;
}

Mesh buildRing() {
    // A torus of 22 x 8 around y, which faces the viewer at the scene's first placement; 454 units
    // across, about 227 x 182 pixels at distance 64000.
    return transformed(torus(22, 8, 176, 51), rotationX(0.25));
}

namespace {

Bytes makeDonuts() { return encode(quantise(buildDonuts(), 257, 512, "2donuts.gop")); }
Bytes makeCube() { return encode(quantise(buildCube(), 9, 12, "cubo.gop")); }
Bytes makeRing() { return encode(quantise(buildRing(), 180, 358, "rosco3.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartOne, 10, "2donuts.gop", makeDonuts);
KALMORA_PACK_RESOURCE(PackId::PartOne, 11, "cubo.gop", makeCube);
KALMORA_PACK_RESOURCE(PackId::PartTwo, 5, "rosco3.gop", makeRing);

}  // namespace
}  // namespace pack::mesh
