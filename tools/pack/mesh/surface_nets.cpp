// Surface nets: one vertex per grid cell that the surface crosses, one quad per crossed grid edge.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/pack/mesh/sdf.h"

namespace pack::mesh {

// Computes signed distances to simple solids and turns a field made of them into a closed triangle
// mesh. rawSurfaceNets samples the field on a grid, puts a vertex in each cell the surface
// crosses, joins them by quads and pulls them onto the surface. surfaceNets then only adds
// normals, while sculpt first simplifies, and so has to pull the vertices back before it takes
// normals from the field. The surface must lie inside the box, since grid edges on its border get
// no faces.
double sdCapsule(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
    const Vec3 ba = b - a, pa = p - a;
    const double t = clampd(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * t) - lerpd(ra, rb, t);
}

// k0 is 1 on the surface, and dividing by k1 turns the excess into a length. With all semi-axes 2
// and a point 4 from the centre, k0 = 2 and k1 = 1 give 2, the exact distance.
double sdEllipsoid(Vec3 p, Vec3 c, Vec3 r) {
    const Vec3 q = p - c;
    const double k0 = length(Vec3{q.x / r.x, q.y / r.y, q.z / r.z});
    const double k1 = length(Vec3{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)});
    // At the centre the formula would be zero over zero; the nearest surface lies one smallest
    // semi-axis away.
    if (k1 == 0) return -mind(r.x, mind(r.y, r.z));
    return k0 * (k0 - 1.0) / k1;
}

// Measures to a box shrunk by rad and takes rad off again, so h stays the outer size. With h.x =
// 10 and rad = 2, a point at x = 13 on the axis gives 5 - 2 = 3.
double sdRoundBox(Vec3 p, Vec3 c, Vec3 h, double rad) {
    const Vec3 q{absd(p.x - c.x) - h.x + rad, absd(p.y - c.y) - h.y + rad, absd(p.z - c.z) - h.z + rad};
    const Vec3 m{maxd(q.x, 0), maxd(q.y, 0), maxd(q.z, 0)};
    return length(m) + mind(maxd(q.x, maxd(q.y, q.z)), 0.0) - rad;
}

// Works in the plane through the axis and p, where the ring is a single point. R = 10, r = 2 and
// an offset of (13, 0, 4) give sqrt(9 + 16) - 2 = 3.
double sdTorusZ(Vec3 p, Vec3 c, double R, double r) {
    const Vec3 q = p - c;
    const double d = std::sqrt(q.x * q.x + q.y * q.y) - R;
    return std::sqrt(d * d + q.z * q.z) - r;
}

// The rounded box's method in two dimensions, distance from the axis and height along it.
double sdCylinderY(Vec3 p, Vec3 c, double r, double h, double rad) {
    const Vec3 q = p - c;
    const double dr = std::sqrt(q.x * q.x + q.z * q.z) - r + rad, dh = absd(q.y) - h + rad;
    const double ox = maxd(dr, 0), oy = maxd(dh, 0);
    return mind(maxd(dr, dh), 0.0) + std::sqrt(ox * ox + oy * oy) - rad;
}

namespace {

// A vertex whose field gradient vanished (a crease or a thin wall) takes its faces' normal.
void computeFallbackNormals(Mesh& mesh) {
    // The face normals go into a copy so that the field's normals remain for the comparison.
    Mesh copy = mesh;
    computeNormals(copy);
    for (size_t i = 0; i < mesh.normals.size(); ++i) {
        // A usable field normal has length 1; a short one, or one pointing against the faces, is
        // replaced.
        if (length(mesh.normals[i]) < 0.5 || dot(mesh.normals[i], copy.normals[i]) < 0) mesh.normals[i] = copy.normals[i];
    }
}

}  // namespace

// The differences are not divided by 2e because normalising removes the scale. The field grows
// outwards, so the result points out.
Vec3 fieldNormal(const Field& f, Vec3 p, double e) {
    return normalised(Vec3{f({p.x + e, p.y, p.z}) - f({p.x - e, p.y, p.z}),
                           f({p.x, p.y + e, p.z}) - f({p.x, p.y - e, p.z}),
                           f({p.x, p.y, p.z + e}) - f({p.x, p.y, p.z - e})});
}

namespace {

// Vertices and faces, without normals.
Mesh rawSurfaceNets(const Field& field, Vec3 lo, Vec3 hi, double cell) {
    // Rounded up, so the grid reaches hi or a little past it. The skull's x range of 120 with
    // cells of 2 gives 60 cells and 61 points.
    const int nx = int(std::ceil((hi.x - lo.x) / cell)), ny = int(std::ceil((hi.y - lo.y) / cell)),
              nz = int(std::ceil((hi.z - lo.z) / cell));
    const int px = nx + 1, py = ny + 1, pz = nz + 1;
    auto pointAt = [&](int i, int j, int k) { return Vec3{lo.x + i * cell, lo.y + j * cell, lo.z + k * cell}; };
    std::vector<double> value(size_t(px) * py * pz);
    auto at = [&](int i, int j, int k) -> double& { return value[(size_t(k) * py + j) * px + i]; };
    // Blocks of 4 x 4 x 4 points far from the surface take the sign of their middle without being
    // sampled: the fields change by about one unit per unit of distance, and a margin of twice the
    // block's reach keeps every crossing inside fully sampled blocks.
    constexpr int Block = 4;
    // With Block = 4 this is 8.96 cells, or 17.92 units for a cell of 2.
    const double reach = 2 * (Block * 0.87 + 1) * cell;
    for (int bk = 0; bk < pz; bk += Block)
        for (int bj = 0; bj < py; bj += Block)
            for (int bi = 0; bi < px; bi += Block) {
                // The last block of an axis may be shorter: of 61 points, it holds just one.
                const int ei = std::min(px, bi + Block), ej = std::min(py, bj + Block), ek = std::min(pz, bk + Block);
                const Vec3 middle = pointAt(bi, bj, bk) + Vec3{double(ei - 1 - bi), double(ej - 1 - bj), double(ek - 1 - bk)} * (cell * 0.5);
                const double m = field(middle);
                const bool far = absd(m) > reach;
                for (int k = bk; k < ek; ++k)
                    for (int j = bj; j < ej; ++j)
                        for (int i = bi; i < ei; ++i) at(i, j, k) = far ? m : field(pointAt(i, j, k));
            }

    Mesh mesh;
    // Cells the surface misses keep -1. The quads below read only cells around a crossed edge, and
    // each of those has a vertex.
    std::vector<int> cellVertex(size_t(nx) * ny * nz, -1);
    auto cellAt = [&](int i, int j, int k) -> int& { return cellVertex[(size_t(k) * ny + j) * nx + i]; };
    // Bit 0 of the corner number is x, bit 1 is y and bit 2 is z; the edge table lists four edges
    // along x, then y, then z.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                double v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = at(i + corner[c][0], j + corner[c][1], k + corner[c][2]);
                    // Zero counts as outside. The edge tests below use the same comparison, so
                    // that cells and quads agree on what is crossed.
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                Vec3 sum{};
                int n = 0;
                for (const auto& e : edge) {
                    const double a = v[e[0]], b = v[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // The signs differ, so a - b is not zero. Values -1 and 3 give t = 0.25, a
                    // quarter of the way from a.
                    const double t = a / (a - b);
                    const Vec3 pa = pointAt(i + corner[e[0]][0], j + corner[e[0]][1], k + corner[e[0]][2]);
                    const Vec3 pb = pointAt(i + corner[e[1]][0], j + corner[e[1]][1], k + corner[e[1]][2]);
                    sum += lerp(pa, pb, t);
                    ++n;
                }
                cellAt(i, j, k) = mesh.addVertex(sum / double(n));
            }

    auto quad = [&](int c0, int c1, int c2, int c3) {
        const Vec3 &p0 = mesh.positions[c0], &p1 = mesh.positions[c1], &p2 = mesh.positions[c2],
                   &p3 = mesh.positions[c3];
        // Split along the shorter diagonal.
        if (dot(p2 - p0, p2 - p0) <= dot(p3 - p1, p3 - p1)) {
            mesh.addFace(c0, c1, c2, 0);
            mesh.addFace(c0, c2, c3, 0);
        } else {
            mesh.addFace(c0, c1, c3, 0);
            mesh.addFace(c1, c2, c3, 0);
        }
    };
    // A crossed grid edge along axis d gets the quad of its four cells, in the order that is
    // counter-clockwise seen from the outside end of the edge.
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i) {
                const bool in0 = at(i, j, k) < 0;
                // Only an edge with four cells around it can take a quad, hence the limits on j
                // and k.
                if (i + 1 < px && j >= 1 && k >= 1 && j < ny && k < nz && in0 != (at(i + 1, j, k) < 0)) {
                    const int c[4] = {cellAt(i, j - 1, k - 1), cellAt(i, j, k - 1), cellAt(i, j, k), cellAt(i, j - 1, k)};
                    // When the inside end comes first, outside lies towards +x; otherwise the
                    // order is reversed to keep the face outward.
                    in0 ? quad(c[0], c[1], c[2], c[3]) : quad(c[3], c[2], c[1], c[0]);
                }
                if (j + 1 < py && i >= 1 && k >= 1 && i < nx && k < nz && in0 != (at(i, j + 1, k) < 0)) {
                    // axes (z, x) around y
                    const int c[4] = {cellAt(i - 1, j, k - 1), cellAt(i - 1, j, k), cellAt(i, j, k), cellAt(i, j, k - 1)};
                    in0 ? quad(c[0], c[1], c[2], c[3]) : quad(c[3], c[2], c[1], c[0]);
                }
                if (k + 1 < pz && i >= 1 && j >= 1 && i < nx && j < ny && in0 != (at(i, j, k + 1) < 0)) {
                    // axes (x, y) around z
                    const int c[4] = {cellAt(i - 1, j - 1, k), cellAt(i, j - 1, k), cellAt(i, j, k), cellAt(i - 1, j, k)};
                    in0 ? quad(c[0], c[1], c[2], c[3]) : quad(c[3], c[2], c[1], c[0]);
                }
            }

    // Pull the vertices onto the surface (a Newton step along the gradient, at most half a cell).
    for (Vec3& p : mesh.positions) {
        const double d = field(p);
        const Vec3 g = fieldNormal(field, p, cell * 0.25);
        // The limit keeps a vertex near its cell where the field is not a true distance: with a
        // cell of 2 it moves by at most 1.
        p -= g * clampd(d, -cell * 0.5, cell * 0.5);
    }
    return mesh;
}

}  // namespace

Mesh surfaceNets(const Field& field, Vec3 lo, Vec3 hi, double cell) {
    Mesh mesh = rawSurfaceNets(field, lo, hi, cell);
    for (size_t i = 0; i < mesh.positions.size(); ++i) mesh.normals[i] = fieldNormal(field, mesh.positions[i], cell * 0.5);
    return mesh;
}

Mesh sculpt(const Field& field, Vec3 lo, Vec3 hi, double cell, int maxFaces, int maxVertices) {
    Mesh mesh = rawSurfaceNets(field, lo, hi, cell);
    // Runs before normals are taken, because collapses move vertices and renumber them.
    simplify(mesh, maxFaces, maxVertices);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Vec3& p = mesh.positions[i];
        const double d = field(p);
        const Vec3 g = fieldNormal(field, p, cell * 0.25);
        // A whole cell is allowed here, twice the earlier limit, since a collapse can leave a
        // vertex further from the surface.
        p -= g * clampd(d, -cell, cell);
        mesh.normals[i] = fieldNormal(field, p, cell * 0.5);
    }
    // Comes last because the face normals depend on the final positions of all vertices.
    computeFallbackNormals(mesh);
    return mesh;
}

}  // namespace pack::mesh
