// The part-one walking man ("man.gop"): a figure in mid-stride, one leg forward and the opposite
// arm swinging, modelled as a smooth union of distance shapes and simplified to the file's faces.
// At the scene's first placement file x points right (the way he walks), y away from the viewer
// and z up; he stands 112 units tall, about 160 pixels at distance 17920. Drawn translucent.
#include "tools/pack/mesh/models.h"
#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {
namespace {

constexpr int VertexCount = 931, FaceCount = 1807;
// Base colour 48: lit up to 79 (light scale 80) its colours stay inside the title's blue ramp
// (0-127), and averaged with the picture behind (the sky and floor at about 6..76) a lit face comes
// out near the ramp's bright end; from base 0 the figure averaged to faint dark blues.
constexpr int16_t Colour = 48;

struct Limb {
    Vec3 a, b;
    double ra, rb;
};

double manField(Vec3 p) {
    // Symmetric parts.
    double d = sdEllipsoid(p, {1.5, 0, 46}, {8.5, 7, 9.5});                   // head
    d = smoothMin(d, sdCapsule(p, {0, 0, 33}, {1.5, 0, 39}, 3.8, 3.4), 2.5);  // neck
    d = smoothMin(d, sdEllipsoid(p, {0, 0, 23}, {8.5, 13, 11}), 4);           // chest
    d = smoothMin(d, sdEllipsoid(p, {0.5, 0, 10}, {7.5, 10.5, 9}), 4);        // waist
    d = smoothMin(d, sdEllipsoid(p, {0, 0, 1}, {8, 11.5, 7}), 4);             // hips
    // Arms and legs in mid-stride: the left arm (y > 0) and the right leg forward.
    static const Limb limbs[] = {
        {{0, 12.5, 29}, {7, 15, 15}, 4.0, 3.2},      // left upper arm, forward
        {{7, 15, 15}, {13, 14, 4}, 3.2, 2.6},        // left forearm
        {{0, -12.5, 29}, {-6, -15, 15.5}, 4.0, 3.2}, // right upper arm, back
        {{-6, -15, 15.5}, {-9, -14.5, 3}, 3.2, 2.6}, // right forearm
        {{1, -6, -3}, {9, -6.5, -26}, 6.2, 4.4},     // right thigh, forward
        {{9, -6.5, -26}, {8, -6.5, -50}, 4.4, 3.0},  // right shin
        {{-1, 6, -3}, {-7, 6.5, -26}, 6.2, 4.4},     // left thigh, back
        {{-7, 6.5, -26}, {-14, 6.5, -48}, 4.4, 3.0}, // left shin
    };
    for (const Limb& l : limbs) d = smoothMin(d, sdCapsule(p, l.a, l.b, l.ra, l.rb), 2.5);
    // Hands and feet.
    d = smoothMin(d, sdEllipsoid(p, {14, 14, 1}, {2.6, 1.8, 3.6}), 1.5);
    d = smoothMin(d, sdEllipsoid(p, {-9.5, -14.5, 0}, {2.6, 1.8, 3.6}), 1.5);
    d = smoothMin(d, sdCapsule(p, {7.5, -6.5, -52}, {15, -6.5, -53.5}, 3.2, 2.4), 2);
    d = smoothMin(d, sdCapsule(p, {-13.5, 6.5, -50.5}, {-7.5, 6.5, -54.5}, 3.2, 2.4), 2);
    return d;
}

Mesh makeMan() {
    Mesh m = sculpt(manField, {-28, -24, -60}, {28, 24, 60}, 1.25, FaceCount, VertexCount - 1);
    m.setAttribute(Colour);
    return m;
}

Bytes makeManFile() { return encode(quantise(makeMan(), VertexCount, FaceCount, "man.gop")); }

KALMORA_PACK_RESOURCE(PackId::PartOne, 13, "man.gop", makeManFile);

}  // namespace

Mesh buildMan() { return makeMan(); }

}  // namespace pack::mesh
