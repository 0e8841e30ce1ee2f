// The part-one helicopter ("hsh3g1l.gop") and its rotor in three phases ("hsh3g1la/b/c.gop").
//
// Records 1-566 of the helicopter are its body: cabin with a glazed nose, engine housing, tail
// boom with fin, stabiliser and tail rotor, skids on struts; distance shapes simplified to 1096
// faces. Records 567-896 are the main rotor: four twisted blades and the hub, 626 faces. Each rotor
// file holds the same rotor, turned by 0, 30 and 60 degrees: the scene copies one phase into the
// helicopter per frame, so the blades advance 30 degrees a frame.
// At the scene's first placement file x points towards the viewer (the nose), y right and z up.
// 113 units from nose to tail, rotor 114 across: about 140 pixels at distance 25600, 240 at the
// nearest point of its sway.
// Base colours on the landscape's ramps of 64: 192 amber paint (it stands out against the green
// hills), 128 glass, 64 green markings, 0 dark metal.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/primitives.h"
#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

constexpr int BodyVertices = HelicopterRotorFirst - 1, BodyFaces = 1722 - RotorFaces;
constexpr int16_t Metal = 0, Paint = 192, Glass = 128, Marking = 64;
constexpr Vec3 Hub{-2, 0, 35};
// Modelled 150 units long, shown at three quarters: the sway brings it as near as 14848.
constexpr double Scale = 0.75;

double bodyField(Vec3 p) {
    double d = sdEllipsoid(p, {18, 0, 0}, {38, 19, 21});                                  // cabin
    d = smoothMin(d, sdRoundBox(p, {-4, 0, 17}, {22, 10, 7}, 5), 5);                       // engine housing
    d = smoothMin(d, sdCapsule(p, {-14, 0, 6}, {-92, 0, 12}, 8, 3.2), 6);                  // tail boom
    d = smoothMin(d, sdRoundBox(p, {-92, 0, 22}, {7, 1.8, 13}, 1.6), 2);                   // fin
    d = smoothMin(d, sdRoundBox(p, {-80, 0, 11}, {4.5, 15, 1.6}, 1.5), 2);                 // stabiliser
    d = smoothMin(d, sdCylinderY(p, {-93, 5, 24}, 9, 1.0, 0.9), 1);                        // tail rotor
    d = smoothMin(d, sdCapsule(p, Hub - Vec3{0, 0, 12}, Hub, 2.8, 2.2), 2);                // mast
    for (double side : {1.0, -1.0}) {
        d = mind(d, sdCapsule(p, {-26, 16 * side, -31}, {34, 16 * side, -31}, 2.2, 2.2));   // skid
        d = smoothMin(d, sdCapsule(p, {34, 16 * side, -31}, {41, 16 * side, -26}, 2.2, 2.0), 1.5);
        d = smoothMin(d, sdCapsule(p, {20, 10 * side, -14}, {22, 16 * side, -31}, 1.9, 1.9), 1.5);  // struts
        d = smoothMin(d, sdCapsule(p, {-10, 10 * side, -14}, {-13, 16 * side, -31}, 1.9, 1.9), 1.5);
    }
    return d;
}

int16_t bodyColour(Vec3 c) {
    if (c.z < -24 || (c.z < -12 && absd(c.y) > 11)) return Metal;   // skids and struts
    if (c.z > 24 && c.x > -10 && c.x < 6) return Metal;              // mast
    if (c.x < -85) return Marking;                                   // fin and tail rotor
    if (c.x + 0.45 * c.z > 27 && c.z > -10) return Glass;             // glazed nose, raked back
    if (c.x > 4 && c.z > 1 && c.z < 14 && absd(c.y) > 12) return Glass;  // side windows
    if (c.x < -30 && c.x > -40) return Marking;                      // band round the boom
    return Paint;
}

Mesh makeBody() {
    Mesh m = sculpt(bodyField, {-104, -24, -38}, {60, 24, 40}, 1.5, BodyFaces, BodyVertices);
    for (Face& f : m.faces) f.attribute = bodyColour((m.positions[f.a] + m.positions[f.b] + m.positions[f.c]) / 3);
    return transformed(m, scaling({Scale, Scale, Scale}));
}

// Four blades and the hub, turned by phase x 30 degrees about the mast.
Mesh makeRotor(int phase) {
    Mesh rotor;
    const double turn = double(phase) / 12;
    for (int k = 0; k < 4; ++k) {
        // A blade: a thin lens-shaped section swept from the hub to the tip, closed at both ends.
        Mesh blade = sphereGrid(6, 11, [](double u, double v) {
            const double taper = mind(1.0, 3 * sinTurns(v / 2));
            return Vec3{4.6 * taper * cosTurns(u), 0.9 * taper * sinTurns(u), 5 + 71 * v};
        });
        // Blade axes: chord, thickness, span onto the rotor's tangent, up and radial directions,
        // with 8 degrees of pitch about the span.
        const double a = turn + double(k) / 4, pc = cosTurns(8.0 / 360), ps = sinTurns(8.0 / 360);
        const Vec3 radial{cosTurns(a), sinTurns(a), 0}, tangent{-sinTurns(a), cosTurns(a), 0}, up{0, 0, 1};
        const Vec3 chord = tangent * pc + up * ps, thick = up * pc - tangent * ps;
        Affine t;
        t.r0 = {chord.x, thick.x, radial.x};
        t.r1 = {chord.y, thick.y, radial.y};
        t.r2 = {chord.z, thick.z, radial.z};
        t.offset = Hub;
        blade = transformed(blade, t);
        rotor.append(blade);
    }
    Mesh hub = sphereGrid(7, 7, [](double u, double v) {
        const double s = sinTurns(v / 2), c = cosTurns(v / 2);
        return Vec3{7 * s * cosTurns(u), 7 * s * sinTurns(u), -3.5 * c};
    });
    rotor.append(transformed(hub, compose(translation(Hub), rotationZ(turn))));
    rotor.setAttribute(Metal);
    rotor = transformed(rotor, scaling({Scale, Scale, Scale}));
    pad(rotor, RotorVertices - 1, RotorFaces, "hsh3g1l.gop rotor");
    return rotor;
}

Mesh makeHelicopter() {
    Mesh m = makeBody();
    pad(m, BodyVertices, BodyFaces, "hsh3g1l.gop body");
    m.append(makeRotor(0));
    return m;
}

Bytes makeHeliFile() { return encode(quantise(makeHelicopter(), 897, 1722, "hsh3g1l.gop")); }
Bytes makeRotorA() { return encode(quantise(makeRotor(0), RotorVertices, RotorFaces, "hsh3g1la.gop")); }
Bytes makeRotorB() { return encode(quantise(makeRotor(1), RotorVertices, RotorFaces, "hsh3g1lb.gop")); }
Bytes makeRotorC() { return encode(quantise(makeRotor(2), RotorVertices, RotorFaces, "hsh3g1lc.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartOne, 24, "hsh3g1la.gop", makeRotorA);
KALMORA_PACK_RESOURCE(PackId::PartOne, 25, "hsh3g1lb.gop", makeRotorB);
KALMORA_PACK_RESOURCE(PackId::PartOne, 26, "hsh3g1lc.gop", makeRotorC);
KALMORA_PACK_RESOURCE(PackId::PartOne, 27, "hsh3g1l.gop", makeHeliFile);

}  // namespace

Mesh buildHelicopter() { return makeHelicopter(); }
Mesh buildRotor(int phase) { return makeRotor(phase); }

}  // namespace pack::mesh
