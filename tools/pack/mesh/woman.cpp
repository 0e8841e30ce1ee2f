// The part-two woman ("woman1.gop"): a standing female figure with long hair, arms held out
// wide, feet apart, one knee eased forward; a smooth union of distance shapes simplified to the
// file's faces, with normals from the field for the environment map's smooth reflection.
// At the scene's first placement file x points right, y away from the viewer and z up, and she
// faces the viewer (towards -y); 136 units tall, about 110 pixels at distance 30720.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

// 12 v + 8 f = 10784 with v = 386: the most faces a closed figure of that many vertices carries.
constexpr int VertexCount = 386, FaceCount = 769;

double womanField(Vec3 p) {
    double d = sdEllipsoid(p, {0, -1, 73}, {7.5, 8.5, 10.5});                      // head
    d = smoothMin(d, sdEllipsoid(p, {0, 2.5, 75}, {9, 9, 11.5}), 2);                // hair over the crown
    d = smoothMin(d, sdCapsule(p, {0, 5, 70}, {0, 7, 48}, 8.5, 6.5), 3);            // hair down the back
    d = smoothMin(d, sdCapsule(p, {0, 0, 59}, {0, -0.5, 66}, 3.8, 3.6), 3);         // neck
    d = smoothMin(d, sdEllipsoid(p, {0, 0.5, 47}, {14.5, 8.5, 13}), 5);             // ribcage
    d = smoothMin(d, sdSphere(p, {6, -6.5, 44}, 5.2), 3);                           // breasts
    d = smoothMin(d, sdSphere(p, {-6, -6.5, 44}, 5.2), 3);
    d = smoothMin(d, sdEllipsoid(p, {0, 0.5, 31}, {10.5, 7, 10}), 6);               // waist
    d = smoothMin(d, sdEllipsoid(p, {0, 1, 17}, {16.5, 10, 11}), 6);                // hips
    for (double side : {1.0, -1.0}) {
        // A dancer's open pose: arms held out and a little down, the wrists lifted, the feet
        // apart; wider than standing at ease, no taller.
        const double bend = side > 0 ? -4.0 : 0.0;  // her right knee (x > 0) eased forward
        d = smoothMin(d, sdCapsule(p, {14.5 * side, 0.5, 55}, {29 * side, 1.5, 44}, 4.0, 3.2), 3);    // upper arm
        d = smoothMin(d, sdCapsule(p, {29 * side, 1.5, 44}, {43 * side, -1, 40}, 3.2, 2.4), 2);       // forearm
        d = smoothMin(d, sdEllipsoid(p, {48 * side, -1.5, 41.5}, {4.8, 2.2, 3.2}), 1.5);              // hand
        d = smoothMin(d, sdCapsule(p, {8 * side, 0.5, 13}, {10 * side, -1 + bend, -26}, 8.2, 4.8), 4);  // thigh
        d = smoothMin(d, sdCapsule(p, {10 * side, -1 + bend, -26}, {12.5 * side, 2, -70}, 4.8, 2.8), 3);  // shin
        d = smoothMin(d, sdCapsule(p, {12.5 * side, 1.5, -75}, {14 * side, -8, -79}, 3.0, 2.6), 2);      // foot
    }
    return d;
}

Mesh makeWoman() {
    // Modelled 170 units tall, shown at four fifths: she pulses as near as distance 15000.
    const Mesh m = sculpt(womanField, {-56, -16, -86}, {56, 20, 90}, 1.7, FaceCount, VertexCount - 1);
    return transformed(m, scaling({0.8, 0.8, 0.8}));
}

Bytes makeWomanFile() { return encode(quantise(makeWoman(), VertexCount, FaceCount, "woman1.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartTwo, 1, "woman1.gop", makeWomanFile);

}  // namespace

Mesh buildWoman() { return makeWoman(); }

}  // namespace pack::mesh
