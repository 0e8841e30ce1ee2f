/*
 * Samples a surface function on a wrapped grid, joins the samples into triangles, then fixes the
 * winding and computes normals. The torus and lathe supply only a point formula to the two grid
 * builders, while the box lists its corners and sides itself. Faces need only agree with their
 * neighbours in winding, because the last step flips all of them or none.
 */
#include "tools/pack/mesh/primitives.h"

namespace pack::mesh {

// Sums signed tetrahedra from the origin to each face; for a closed mesh the origin may lie
// anywhere, even outside.
double signedVolume(const Mesh& mesh) {
    double v = 0;
    for (const Face& f : mesh.faces)
        v += dot(mesh.positions[f.a], cross(mesh.positions[f.b], mesh.positions[f.c]));
    return v / 6;
}

void orientOutwards(Mesh& mesh) {
    if (signedVolume(mesh) >= 0) return;
    for (Face& f : mesh.faces) std::swap(f.b, f.c);
}

namespace {

void quad(Mesh& m, int a, int b, int c, int d) {
    // Split along the shorter diagonal so curved strips stay smooth.
    const Vec3 &pa = m.positions[a], &pb = m.positions[b], &pc = m.positions[c], &pd = m.positions[d];
    if (dot(pc - pa, pc - pa) <= dot(pd - pb, pd - pb)) {
        m.addFace(a, b, c, 0);
        m.addFace(a, c, d, 0);
    } else {
        m.addFace(a, b, d, 0);
        m.addFace(b, c, d, 0);
    }
}

void finish(Mesh& m) {
    // Flip first: swapping corners leaves stored normals untouched, so normals computed earlier
    // would keep the inward direction.
    orientOutwards(m);
    computeNormals(m);
}

}  // namespace

Mesh torusGrid(int nu, int nv, const SurfaceFn& f) {
    Mesh m;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) m.addVertex(f(double(i) / nu, double(j) / nv));
    auto id = [&](int i, int j) { return ((j + nv) % nv) * nu + (i + nu) % nu; };
    // Two faces per quad with i running fastest: buildDonuts relies on this order to recover i as
    // f / 2 % 16.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) quad(m, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
    finish(m);
    return m;
}

Mesh sphereGrid(int nu, int nv, const SurfaceFn& f) {
    Mesh m;
    const int south = m.addVertex(f(0, 0));
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) m.addVertex(f(double(i) / nu, double(j + 1) / (nv + 1)));
    const int north = m.addVertex(f(0, 1));
    auto id = [&](int i, int j) { return 1 + j * nu + (i + nu) % nu; };
    // The cap runs along the ring against the direction of the quads, so the shared edges match in
    // winding.
    for (int i = 0; i < nu; ++i) m.addFace(south, id(i + 1, 0), id(i, 0), 0);
    for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i < nu; ++i) quad(m, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
    for (int i = 0; i < nu; ++i) m.addFace(north, id(i, nv - 1), id(i + 1, nv - 1), 0);
    finish(m);
    return m;
}

Mesh torus(int around, int tube, double R, double r) {
    return torusGrid(around, tube, [R, r](double u, double v) {
        const double c = cosTurns(u), s = sinTurns(u);
        const double rr = R + r * cosTurns(v);
        return Vec3{rr * c, rr * s, r * sinTurns(v)};
    });
}

Mesh lathe(int around, int rings, const std::function<void(double t, double& radius, double& z)>& profile) {
    return sphereGrid(around, rings, [&profile](double u, double v) {
        double radius = 0, z = 0;
        profile(v, radius, z);
        return Vec3{radius * cosTurns(u), radius * sinTurns(u), z};
    });
}

Mesh box(Vec3 lo, Vec3 hi) {
    Mesh m;
    // Bits 0, 1 and 2 of k choose hi for x, y and z: corner 5 is (hi.x, lo.y, hi.z).
    for (int k = 0; k < 8; ++k)
        m.addVertex({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
    // Two triangles per side, outward winding fixed below.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& s : sides) {
        m.addFace(s[0], s[1], s[2], 0);
        m.addFace(s[0], s[2], s[3], 0);
    }
    finish(m);
    return m;
}

}  // namespace pack::mesh
