// PLACEHOLDER meshes: spheres of the slot's counts (padded with repeated vertices and degenerate
// faces), and the donut scene's cube, which is exact.
#include <stdexcept>

#include "tools/pack/art/noise.h"
#include "tools/pack/placeholders/placeholders.h"

namespace pack::placeholders {
namespace {

constexpr int NormalLength = 253;

struct Vec { int64_t x, y, z; };
Vec sub(const MeshVertex& a, const MeshVertex& b) { return {int64_t(a.x) - b.x, int64_t(a.y) - b.y, int64_t(a.z) - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Turns a face so that its corners run counter-clockwise seen from outside (the side away from
// the origin), the side from which the renderer draws it.
void faceOutwards(const std::vector<MeshVertex>& v, MeshFace& f) {
    const Vec n = cross(sub(v[size_t(f.b)], v[size_t(f.a)]), sub(v[size_t(f.c)], v[size_t(f.a)]));
    const MeshVertex& a = v[size_t(f.a)];
    const MeshVertex& b = v[size_t(f.b)];
    const MeshVertex& c = v[size_t(f.c)];
    const Vec centre{int64_t(a.x) + b.x + c.x, int64_t(a.y) + b.y + c.y, int64_t(a.z) + b.z + c.z};
    if (n.x * centre.x + n.y * centre.y + n.z * centre.z < 0) std::swap(f.b, f.c);
}

int16_t radiusOf(PackId pack, int index) {
    if (pack == PackId::PartOne && index == 15) return 150;  // the morph's target: a larger sphere
    if (pack == PackId::PartOne && (index == 24 || index == 25 || index == 26)) return 60;  // rotor
    if (pack == PackId::PartTwo && index == 5) return 80;  // the twin rings
    return 110;
}

int16_t attributeOf(PackId pack, int index) {
    if (pack == PackId::PartOne && index == 10) return 64;    // donuts: a coloured ramp of the marble palette
    if (pack == PackId::PartOne && index == 16) return 128;   // sculpture: base colour 128
    if (pack == PackId::PartTwo && index == 15) return 160;   // car: one of its ramps
    return 0;
}

}  // namespace

MeshData cubeMesh() {
    MeshData m;
    m.vertices.push_back({});  // the placeholder vertex
    // Corners 1..8: the z = +40 square, then the z = -40 square, both starting at (-40, -40).
    const int16_t corners[8][3] = {{-40, -40, 40}, {40, -40, 40}, {40, 40, 40}, {-40, 40, 40},
                                   {-40, -40, -40}, {40, -40, -40}, {40, 40, -40}, {-40, 40, -40}};
    for (const auto& c : corners) {
        const int16_t n = 146;  // 253 / sqrt(3), along the corner's diagonal
        m.vertices.push_back({c[0], c[1], c[2], int16_t(c[0] > 0 ? n : -n), int16_t(c[1] > 0 ? n : -n),
                              int16_t(c[2] > 0 ? n : -n)});
    }
    // Each side as a quad a, b, c, d, counter-clockwise seen from outside; the even face is
    // (a, b, c), the odd one (a, c, d).
    const int16_t sides[6][4] = {{1, 2, 3, 4}, {5, 8, 7, 6}, {2, 6, 7, 3}, {1, 4, 8, 5}, {4, 3, 7, 8}, {1, 5, 6, 2}};
    for (const auto& s : sides) {
        m.faces.push_back({-103, s[0], s[1], s[2]});
        m.faces.push_back({-103, s[0], s[2], s[3]});
    }
    return m;
}

MeshData sphereMesh(int vertices, int faces, int radius, int16_t attribute) {
    // The largest latitude-longitude sphere (poles on the model x axis, which is up on the screen)
    // with twice as many meridians as parallels that fits the counts.
    int rings = 0, segments = 0;
    for (int r = 2; r < 200; ++r) {
        const int s = 2 * r;
        const int v = 1 + 2 + (r - 1) * s, f = 2 * s * (r - 1);
        if (v > vertices || f > faces) break;
        rings = r;
        segments = s;
    }
    MeshData m;
    m.vertices.push_back({});
    if (rings == 0) {
        padMesh(m, vertices, faces);
        return m;
    }
    const auto vertexAt = [&](int theta, int phi) {
        // theta from the +x pole, phi around it; angles in 4096ths of a turn.
        const int64_t st = art::isin(theta), ct = art::icos(theta), sp = art::isin(phi), cp = art::icos(phi);
        const auto scaled = [](int64_t value, int64_t length) { return int16_t((value * length) / (int64_t(1) << 32)); };
        MeshVertex v;
        v.x = int16_t((ct * radius) >> 16);
        v.y = scaled(st * cp, radius);
        v.z = scaled(st * sp, radius);
        v.nx = int16_t((ct * NormalLength) >> 16);
        v.ny = scaled(st * cp, NormalLength);
        v.nz = scaled(st * sp, NormalLength);
        return v;
    };
    m.vertices.push_back(vertexAt(0, 0));  // vertex 1: top pole
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) m.vertices.push_back(vertexAt(r * 2048 / rings, s * 4096 / segments));
    m.vertices.push_back(vertexAt(2048, 0));  // bottom pole
    const int bottom = int(m.vertices.size()) - 1;
    const auto ringVertex = [&](int r, int s) { return int16_t(2 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s) m.faces.push_back({attribute, 1, ringVertex(1, s), ringVertex(1, s + 1)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            m.faces.push_back({attribute, ringVertex(r, s), ringVertex(r + 1, s), ringVertex(r + 1, s + 1)});
            m.faces.push_back({attribute, ringVertex(r, s), ringVertex(r + 1, s + 1), ringVertex(r, s + 1)});
        }
    for (int s = 0; s < segments; ++s)
        m.faces.push_back({attribute, int16_t(bottom), ringVertex(rings - 1, s + 1), ringVertex(rings - 1, s)});
    for (MeshFace& f : m.faces) faceOutwards(m.vertices, f);
    padMesh(m, vertices, faces);
    return m;
}

Bytes placeholderMesh(PackId pack, int index) {
    const Slot s = slot(pack, index);
    if (pack == PackId::PartOne && index == 11) return serializeMesh(cubeMesh());
    std::optional<MeshCountsFit> counts;
    if (const auto required = requiredMeshCounts(pack, index)) counts = MeshCountsFit{required->vertices, required->faces};
    else counts = countsForSize(size_t(s.size));
    if (!counts) throw std::logic_error("no mesh counts fit " + std::to_string(s.size) + " bytes");
    return serializeMesh(sphereMesh(counts->vertices, counts->faces, radiusOf(pack, index), attributeOf(pack, index)));
}

}  // namespace pack::placeholders
