// The part-two skull ("skull01.gop"): cranium, brow, deep eye sockets, the nose opening, cheek
// bones and the jaw with a groove between the rows of teeth; distance shapes simplified to the
// file's faces. At its arrival in the middle of the screen it faces the viewer (towards -y);
// file z is up. About 175 units tall, 150 pixels at distance 30720.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

constexpr int VertexCount = 1074, FaceCount = 1831;

double skullField(Vec3 p) {
    double d = sdEllipsoid(p, {0, 8, 16}, {46, 56, 48});                              // cranium
    d = smoothMin(d, sdEllipsoid(p, {0, -30, -18}, {31, 27, 30}), 12);                // face
    d = smoothMin(d, sdEllipsoid(p, {0, -44, 7}, {39, 12, 9}), 10);                   // brow
    for (double side : {1.0, -1.0}) {
        d = smoothMin(d, sdCapsule(p, {28 * side, -38, -16}, {42 * side, -8, -10}, 5, 4.5), 9);  // cheek bone
        d = smoothMin(d, sdCapsule(p, {27 * side, -26, -52}, {34 * side, -6, -28}, 6, 5.5), 10); // jaw, back
    }
    d = smoothMin(d, sdEllipsoid(p, {0, -34, -50}, {28, 20, 11}), 9);                 // jaw, front
    d = smoothMin(d, sdEllipsoid(p, {0, -44, -59}, {12, 8, 7}), 6);                   // chin
    // Hollows: deep eye sockets narrowing to the back, the nose opening, the gap of the teeth.
    for (double side : {1.0, -1.0}) {
        d = smoothMax(d, -sdEllipsoid(p, {17 * side, -53, -4}, {13, 17, 12}), 3);     // eye socket
        d = smoothMax(d, -sdEllipsoid(p, {14 * side, -38, -5}, {7, 14, 7}), 4);       // back of the socket
        d = smoothMax(d, -sdEllipsoid(p, {49 * side, -8, -8}, {9, 16, 11}), 4);       // temple
    }
    d = smoothMax(d, -sdEllipsoid(p, {0, -60, -22}, {7, 11, 10}), 2.5);               // nose opening
    d = smoothMax(d, -sdEllipsoid(p, {0, -53, -41}, {21, 9, 2.4}), 2);                // between the teeth
    return d;
}

Mesh makeSkull() {
    // Modelled about 140 units tall, shown at 1.25: the flight leaves the screen at every size,
    // so it may as well fill it when it is on.
    const Mesh m = sculpt(skullField, {-60, -70, -72}, {60, 72, 72}, 2.0, FaceCount, VertexCount - 1);
    return transformed(m, scaling({1.25, 1.25, 1.25}));
}

Bytes makeSkullFile() { return encode(quantise(makeSkull(), VertexCount, FaceCount, "skull01.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartTwo, 8, "skull01.gop", makeSkullFile);

}  // namespace

Mesh buildSkull() { return makeSkull(); }

}  // namespace pack::mesh
