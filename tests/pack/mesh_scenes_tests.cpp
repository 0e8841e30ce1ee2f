// What the scenes rely on beyond the file format: the cube's exact layout, the sculpture's offset
// file, the helicopter's rotor records and the goblet's shared vertex list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <algorithm>

#include "tools/pack/mesh/mesh.h"
#include "tools/pack/mesh/models.h"
#include "tools/pack/registry.h"

namespace {

using pack::PackId;
using pack::mesh::IntFace;
using pack::mesh::IntVertex;
using pack::mesh::MeshFile;

MeshFile load(PackId pack, int index) {
    MeshFile f;
    const pack::ResourceMaker maker = pack::findResourceMaker(pack, index);
    EXPECT_NE(maker, nullptr);
    if (maker) {
        EXPECT_TRUE(pack::mesh::decode(maker(), f));
    }
    return f;
}

int16_t word(const pack::Bytes& b, size_t at) { return int16_t(uint16_t(b[at] | (b[at + 1] << 8))); }

TEST(CubeMesh, CornersAttributesAndSidePairs) {
    const MeshFile cube = load(PackId::PartOne, 11);
    ASSERT_EQ(cube.vertices.size(), 9u);
    ASSERT_EQ(cube.faces.size(), 12u);
    EXPECT_EQ(cube.vertices[1].x, -40);  // loaded as x = 40
    EXPECT_EQ(cube.vertices[1].y, -40);
    EXPECT_EQ(cube.vertices[1].z, 40);
    std::set<std::tuple<int, int, int>> corners;
    for (size_t i = 1; i < 9; ++i) {
        const IntVertex& v = cube.vertices[i];
        EXPECT_EQ(std::abs(v.x) + std::abs(v.y) + std::abs(v.z), 120);
        corners.insert({v.x, v.y, v.z});
    }
    EXPECT_EQ(corners.size(), 8u);
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const IntFace& even = cube.faces[size_t(2 * s)];
        const IntFace& odd = cube.faces[size_t(2 * s + 1)];
        EXPECT_EQ(even.attribute, -103);
        EXPECT_EQ(odd.attribute, -103);
        // The even face's first and third corners are the odd face's first and second.
        EXPECT_EQ(odd.a, even.a);
        EXPECT_EQ(odd.b, even.c);
        // The four corners of the side lie in one side plane.
        const int q[4] = {even.a, even.b, even.c, odd.c};
        std::set<int> ids(q, q + 4);
        EXPECT_EQ(ids.size(), 4u);
        int planes = 0;
        for (auto axis : {&IntVertex::x, &IntVertex::y, &IntVertex::z}) {
            int sum = 0;
            for (int i : q) sum += cube.vertices[size_t(i)].*axis;
            planes += std::abs(sum) == 160;
        }
        EXPECT_EQ(planes, 1);
    }
}

TEST(SculptureOffsets, LayoutAndTheFourReachedShapes) {
    const MeshFile base = load(PackId::PartOne, 16);
    const pack::Bytes dxs = pack::findResourceMaker(PackId::PartOne, 17)();
    ASSERT_EQ(dxs.size(), 15840u);
    ASSERT_EQ(base.vertices.size(), 659u);
    const auto& shapes = pack::mesh::sculptureShapes();
    // The scene adds set k to the loaded positions (x negated) after its morph.
    std::vector<int32_t> x(659), y(659), z(659);
    for (size_t j = 0; j < 659; ++j) {
        x[j] = -base.vertices[j].x;
        y[j] = base.vertices[j].y;
        z[j] = base.vertices[j].z;
    }
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const size_t set = size_t(k) * 3 * 660 * 2;
        for (int axis = 0; axis < 3; ++axis) {
            const size_t array = set + size_t(axis) * 660 * 2;
            EXPECT_EQ(word(dxs, array), 0);             // the placeholder stays put
            EXPECT_EQ(word(dxs, array + 659 * 2), 0);   // the value past the last vertex is unused
            std::vector<int32_t>& target = axis == 0 ? x : axis == 1 ? y : z;
            for (size_t j = 0; j < 659; ++j) target[j] += word(dxs, array + j * 2);
        }
        int32_t minZ = 1 << 20, maxZ = -(1 << 20), maxSide = 0;
        for (size_t j = 1; j < 659; ++j) {
            const IntVertex& want = shapes.shapes[size_t(k) + 1][j];
            ASSERT_EQ(-x[j], want.x);
            ASSERT_EQ(y[j], want.y);
            ASSERT_EQ(z[j], want.z);
            minZ = std::min(minZ, z[j]);
            maxZ = std::max(maxZ, z[j]);
            maxSide = std::max({maxSide, std::abs(x[j]), std::abs(y[j])});
        }
        // The scene hovers the model origin at row 180 of the screen at distance 20480: every
        // shape stands on it and stays within the screen (about 140 units up, 100 sideways).
        EXPECT_GT(minZ, -15);
        EXPECT_LT(maxZ, 145);
        EXPECT_LT(maxSide, 100);
        // No shape turns the mesh inside out: the file-axis volume stays positive.
        double volume = 0;
        for (const IntFace& f : base.faces) {
            const size_t a = size_t(f.a), b = size_t(f.b), c = size_t(f.c);
            const double ax = -x[a], ay = y[a], az = z[a], bx = -x[b], by = y[b], bz = z[b], cx = -x[c], cy = y[c], cz = z[c];
            volume += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
        }
        EXPECT_GT(volume, 0.0);
    }
}

TEST(HelicopterMesh, RotorRecordsMatchTheRotorFiles) {
    const MeshFile heli = load(PackId::PartOne, 27);
    const MeshFile rotors[3] = {load(PackId::PartOne, 24), load(PackId::PartOne, 25), load(PackId::PartOne, 26)};
    const int first = pack::mesh::HelicopterRotorFirst;
    for (int i = 1; i < 331; ++i) {
        const IntVertex& h = heli.vertices[size_t(first + i - 1)];
        const IntVertex& r = rotors[0].vertices[size_t(i)];
        ASSERT_EQ(std::tie(h.x, h.y, h.z, h.nx, h.ny, h.nz), std::tie(r.x, r.y, r.z, r.nx, r.ny, r.nz)) << i;
    }
    // The body's faces use records 1-566 only, the rotor's 567-896, in the rotor files' topology.
    int rotorFaces = 0;
    for (const IntFace& f : heli.faces) {
        const bool inRotor = f.a >= first;
        EXPECT_EQ(f.b >= first, inRotor);
        EXPECT_EQ(f.c >= first, inRotor);
        if (!inRotor) continue;
        const IntFace& r = rotors[0].faces[size_t(rotorFaces++)];
        EXPECT_EQ(f.a - first + 1, r.a);
        EXPECT_EQ(f.b - first + 1, r.b);
        EXPECT_EQ(f.c - first + 1, r.c);
    }
    EXPECT_EQ(rotorFaces, 626);
    // Phases b and c are phase a turned about the vertical mast: same heights, same distances from
    // the mast, different positions.
    // Four blades at right angles: the middle of their bounding box is on the mast.
    int lo[2] = {1 << 20, 1 << 20}, hi[2] = {-(1 << 20), -(1 << 20)};
    for (int i = 1; i < 331; ++i) {
        const IntVertex& v = rotors[0].vertices[size_t(i)];
        lo[0] = std::min<int>(lo[0], v.x), hi[0] = std::max<int>(hi[0], v.x);
        lo[1] = std::min<int>(lo[1], v.y), hi[1] = std::max<int>(hi[1], v.y);
    }
    const double hubX = (lo[0] + hi[0]) / 2.0, hubY = (lo[1] + hi[1]) / 2.0;
    for (int k = 1; k < 3; ++k) {
        int moved = 0;
        for (int i = 1; i < 331; ++i) {
            const IntVertex &a = rotors[0].vertices[size_t(i)], &b = rotors[k].vertices[size_t(i)];
            EXPECT_NEAR(a.z, b.z, 1);
            const double ra = std::hypot(a.x - hubX, a.y - hubY), rb = std::hypot(b.x - hubX, b.y - hubY);
            EXPECT_NEAR(ra, rb, 1.5);
            moved += a.x != b.x || a.y != b.y;
        }
        EXPECT_GT(moved, 250);
    }
}

TEST(GobletMeshes, BurstMovesWholePanelsOfOneVertexList) {
    const MeshFile goblet = load(PackId::PartOne, 14), burst = load(PackId::PartOne, 15);
    ASSERT_EQ(goblet.vertices.size(), burst.vertices.size());
    ASSERT_EQ(goblet.faces.size(), burst.faces.size());
    auto dist = [](const IntVertex& a, const IntVertex& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); };
    for (size_t f = 0; f < goblet.faces.size(); ++f) {
        const IntFace &g = goblet.faces[f], &b = burst.faces[f];
        ASSERT_EQ(std::tie(g.a, g.b, g.c, g.attribute), std::tie(b.a, b.b, b.c, b.attribute));
        // Each panel keeps its shape (a rigid move, to rounding) and leaves the goblet.
        const IntVertex* gv[3] = {&goblet.vertices[size_t(g.a)], &goblet.vertices[size_t(g.b)], &goblet.vertices[size_t(g.c)]};
        const IntVertex* bv[3] = {&burst.vertices[size_t(b.a)], &burst.vertices[size_t(b.b)], &burst.vertices[size_t(b.c)]};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(dist(*gv[k], *gv[(k + 1) % 3]), dist(*bv[k], *bv[(k + 1) % 3]), 2.0);
        EXPECT_GT(dist(*gv[0], *bv[0]), 40);
    }
    // No vertex is shared between panels, so the panels can part.
    std::vector<int> uses(goblet.vertices.size());
    for (const IntFace& f : goblet.faces)
        for (int i : {f.a, f.b, f.c}) ++uses[size_t(i)];
    for (size_t f = 0; f < goblet.faces.size(); f += 2) {
        const IntFace &p = goblet.faces[f], &q = goblet.faces[f + 1];
        for (int i : {p.a, p.b, p.c, q.c}) EXPECT_LE(uses[size_t(i)], 2);
    }
}

}  // namespace
