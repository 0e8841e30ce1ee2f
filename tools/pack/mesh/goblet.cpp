// The part-one goblet ("copaex2.gop") and the same goblet burst apart ("copaexp2.gop").
//
// Both share one vertex list of 832 records: the goblet is a lathe of 16 x 13 panels, each panel a
// quad of its own four vertices and two faces, so the shape change can tear the panels apart. The
// burst flings every panel outwards from the goblet's middle and tips it about its own centre.
// At the scene's first placement file x points towards the viewer, y right and z up; the goblet
// stands 140 units tall, about 150 pixels at distance 25600 where its swing ends.
#include "tools/pack/mesh/models.h"

namespace pack::mesh {
namespace {

constexpr int Around = 16, Segments = 13;
// Base colour 48: lit up to 79 (light scale 80) its colours stay inside the title's blue ramp
// (0-127), and averaged with the picture behind (the sky and floor at about 6..76) a lit face comes
// out near the ramp's bright end; from base 0 the figure averaged to faint dark blues.
constexpr int16_t Colour = 48;

// Profile (radius, z) from the foot's middle out over the foot, up the stem, round the bowl to
// the rim.
constexpr double Profile[Segments + 1][2] = {{6, -68},  {28, -70}, {40, -66}, {24, -60}, {9, -52},
                                             {5, -32},  {6, -12},  {14, -4},  {30, 4},   {42, 18},
                                             {48, 34},  {50, 50},  {48, 62},  {45, 70}};

Vec3 lathePoint(int i, int j) {
    const double u = double(i % Around) / Around;
    return {Profile[j][0] * cosTurns(u), Profile[j][0] * sinTurns(u), Profile[j][1]};
}

Vec3 latheNormal(int i, int j) {
    // Across the profile's tangent, smoothed between its neighbouring segments.
    const int a = j > 0 ? j - 1 : j, b = j < Segments ? j + 1 : j;
    const double dr = Profile[b][0] - Profile[a][0], dz = Profile[b][1] - Profile[a][1];
    const double u = double(i % Around) / Around;
    return normalised(Vec3{dz * cosTurns(u), dz * sinTurns(u), -dr});
}

// Deterministic pseudo-random numbers for the burst (a 32-bit linear congruential generator).
struct Random {
    uint32_t state = 1995;
    double next() {  // 0 <= r < 1
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xFFFF) / 65536;
    }
};

Mesh buildPanels(bool burst) {
    Mesh m;
    Random rnd;
    const Vec3 middle{0, 0, 10};
    for (int j = 0; j < Segments; ++j)
        for (int i = 0; i < Around; ++i) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            Vec3 p[4], n[4];
            for (int k = 0; k < 4; ++k) {
                p[k] = lathePoint(corners[k][0], corners[k][1]);
                n[k] = latheNormal(corners[k][0], corners[k][1]);
            }
            const double fling = rnd.next(), tipAxis = rnd.next(), tip = rnd.next();
            if (burst) {
                const Vec3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25;
                Vec3 out = centre - middle;
                out.z *= 0.6;
                const Vec3 dir = normalised(out);
                const Vec3 move = dir * (70 + 110 * fling) + Vec3{0, 0, 20 * (tip - 0.5)};
                // Tip the panel about an axis in its own plane by up to a third of a turn.
                const Vec3 axis = normalised(lerp(p[1] - p[0], p[3] - p[0], tipAxis));
                const double angle = (tip - 0.5) * 0.66, c = cosTurns(angle), s = sinTurns(angle);
                for (int k = 0; k < 4; ++k) {
                    const Vec3 q = p[k] - centre;
                    // Rodrigues' rotation of q about the unit axis.
                    const Vec3 r = q * c + cross(axis, q) * s + axis * (dot(axis, q) * (1 - c));
                    p[k] = centre + r + move;
                }
            }
            int v[4];
            for (int k = 0; k < 4; ++k) v[k] = m.addVertex(p[k], n[k]);
            m.addFace(v[0], v[1], v[2], Colour);
            m.addFace(v[0], v[2], v[3], Colour);
        }
    return m;
}

Bytes makeGoblet() { return encode(quantise(buildPanels(false), 833, 416, "copaex2.gop")); }
Bytes makeBurst() { return encode(quantise(buildPanels(true), 833, 416, "copaexp2.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartOne, 14, "copaex2.gop", makeGoblet);
KALMORA_PACK_RESOURCE(PackId::PartOne, 15, "copaexp2.gop", makeBurst);

}  // namespace

Mesh buildGoblet() { return buildPanels(false); }
Mesh buildBurstGoblet() { return buildPanels(true); }

}  // namespace pack::mesh
