// The part-two sports car ("c911.gop"): a long, low coupe with a sloping fastback, round
// headlights in the front wings, wide rear wings, a tail spoiler and four wheels. Distance shapes
// simplified to the file's faces; the faces take the four base colours of the car's palette:
// 128 body, 160 windows, 192 tyres, 224 lamps.
// At the scene's first placement file x points left (the car's nose is at -x, so it drives to the
// right), y towards the viewer and z up. 142 units long: about 110 pixels at distance 40960, 290
// at its nearest.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

constexpr int VertexCount = 1684, FaceCount = 2580;
constexpr int16_t Body = 128, Glass = 160, Tyre = 192, Lamp = 224;

// Side view of the roof line: (forward position s, height of the top) pairs, nose first.
constexpr double Roof[][2] = {{77, 1},   {72, 7},    {60, 10},   {32, 14},  {26, 15}, {6, 29},
                              {-12, 30}, {-36, 22},  {-58, 15},  {-70, 12}, {-77, 5}};

double roofAt(double s) {
    constexpr int n = sizeof(Roof) / sizeof(Roof[0]);
    if (s >= Roof[0][0]) return Roof[0][1];
    for (int i = 1; i < n; ++i)
        if (s >= Roof[i][0]) {
            const double t = (s - Roof[i - 1][0]) / (Roof[i][0] - Roof[i - 1][0]);
            return lerpd(Roof[i - 1][1], Roof[i][1], t);
        }
    return Roof[n - 1][1];
}

struct Wheel {
    double s, radius, halfWidth;
};
constexpr Wheel Wheels[2] = {{50, 12.5, 4.5}, {-46, 13, 5.5}};
constexpr double WheelZ = -11, TrackY = 25;

// Field in car coordinates: s forward, y sideways, z up.
double carField(Vec3 q) {
    const double s = q.x, ay = absd(q.y), z = q.z;
    // Sides curved like a real body's: widest at the waist (z 2), drawn in towards the sills and
    // the shoulders, then the cabin's tumblehome; so the light runs across them.
    double halfWidth = 29 - 0.016 * (z - 2) * (z - 2) - 0.45 * maxd(0, z - 14);
    halfWidth *= 1 - 0.12 * smoothstep(52, 77, s);
    double d = smoothMax(smoothMax(z - roofAt(s), -11 - z, 3), smoothMax(ay - halfWidth, absd(s) - 77, 3), 4);
    for (double side : {1.0, -1.0}) {
        d = smoothMin(d, sdEllipsoid(q, {50, 21 * side, 5}, {23, 9, 9}), 3);    // front wing
        d = smoothMin(d, sdEllipsoid(q, {-45, 21 * side, 7}, {25, 10.5, 10}), 3);  // rear wing
        d = smoothMin(d, sdSphere(q, {65, 20 * side, 8}, 4.2), 1.5);            // headlight
    }
    d = smoothMin(d, sdRoundBox(q, {-66, 0, 16.5}, {6.5, 25, 1.6}, 1.4), 2);   // spoiler
    for (const Wheel& w : Wheels)
        for (double side : {1.0, -1.0}) {
            d = smoothMax(d, -sdCylinderY(q, {w.s, TrackY * side, WheelZ}, w.radius + 2.5, w.halfWidth + 4, 1), 1.5);
            d = mind(d, sdCylinderY(q, {w.s, TrackY * side, WheelZ}, w.radius, w.halfWidth, 2.2));
        }
    return d;
}

double fieldInFile(Vec3 p) { return carField({-p.x, p.y, p.z}); }

int16_t colourAt(Vec3 c, Vec3 normal) {
    const Vec3 q{-c.x, c.y, c.z};
    for (const Wheel& w : Wheels) {
        const double ds = q.x - w.s, dz = q.z - WheelZ;
        if (ds * ds + dz * dz < (w.radius + 0.6) * (w.radius + 0.6) && absd(q.y) > TrackY - w.halfWidth - 1) return Tyre;
    }
    for (double side : {1.0, -1.0})
        if (length(q - Vec3{65, 20 * side, 8}) < 5.2 && q.x > 63) return Lamp;
    if (q.x < -74 && q.z > 1 && q.z < 10 && absd(q.y) > 10) return Lamp;
    const bool cabin = q.z > 16.2 && q.x > -40 && q.x < 25.5;
    const bool roof = q.z > 27 && normal.z > 0.9;
    return cabin && !roof ? Glass : Body;
}

Mesh makeCar() {
    Mesh m = sculpt(fieldInFile, {-82, -36, -28}, {82, 36, 36}, 1.7, FaceCount, VertexCount - 1);
    for (Face& f : m.faces) {
        const Vec3 centre = (m.positions[f.a] + m.positions[f.b] + m.positions[f.c]) / 3;
        const Vec3 n = normalised(m.normals[f.a] + m.normals[f.b] + m.normals[f.c]);
        f.attribute = colourAt(centre, n);
    }
    // Modelled 154 units long, shown at 0.92: the flight comes as near as distance 15446.
    return transformed(m, scaling({0.92, 0.92, 0.92}));
}

Bytes makeCarFile() { return encode(quantise(makeCar(), VertexCount, FaceCount, "c911.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartTwo, 15, "c911.gop", makeCarFile);

}  // namespace

Mesh buildCar() { return makeCar(); }

}  // namespace pack::mesh
