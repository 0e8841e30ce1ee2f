// The modelling kit: its sine, the edge-collapse simplifier's exact targets on closed meshes, the
// padding rule and the file's normal convention.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "tools/pack/mesh/mesh.h"
#include "tools/pack/mesh/primitives.h"
#include "tools/pack/mesh/sdf.h"
#include "tools/pack/registry.h"

namespace {

using namespace pack::mesh;

TEST(MeshKit, SineMatchesKnownValues) {
    struct Case { double turns, sine; };
    const Case cases[] = {{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, -1}, {1.0 / 12, 0.5}, {1.0 / 8, 0.70710678118654752},
                          {-1.0 / 12, -0.5}, {2.0 + 1.0 / 6, 0.86602540378443865}};
    for (const Case& c : cases) EXPECT_NEAR(sinTurns(c.turns), c.sine, 1e-14) << c.turns;
}

// Every edge of a closed manifold mesh is used by exactly two faces, once in each direction.
void expectClosed(const Mesh& m) {
    std::map<std::pair<int, int>, int> directed;
    for (const Face& f : m.faces) {
        for (auto [a, b] : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}}) {
            EXPECT_NE(a, b);
            ++directed[{a, b}];
        }
    }
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
}

TEST(MeshKit, SculptReachesExactCountsAndStaysClosed) {
    const Field blob = [](Vec3 p) {
        return smoothMin(sdSphere(p, {0, 0, 0}, 20), sdCapsule(p, {0, 0, 0}, {30, 10, 0}, 8, 4), 4);
    };
    struct Case { int faces, vertices; };
    for (const Case c : {Case{400, 1000}, Case{1000, 1000}, Case{999, 1000}, Case{2000, 600}}) {
        SCOPED_TRACE(c.faces);
        const Mesh m = sculpt(blob, {-30, -30, -30}, {45, 30, 30}, 1.5, c.faces, c.vertices);
        expectClosed(m);
        // One sphere-like piece: V - E + F = 2, so the faces are 2V - 4 and both limits hold.
        EXPECT_EQ(int(m.faces.size()), 2 * int(m.positions.size()) - 4);
        EXPECT_LE(int(m.faces.size()), c.faces);
        EXPECT_LE(int(m.positions.size()), c.vertices);
        EXPECT_GE(int(m.faces.size()), std::min(c.faces, 2 * c.vertices - 4) - 1);
        EXPECT_GT(signedVolume(m), 0);
        for (size_t i = 0; i < m.positions.size(); ++i) {
            EXPECT_NEAR(std::abs(blob(m.positions[i])), 0, 0.3);
            EXPECT_NEAR(length(m.normals[i]), 1, 1e-9);
        }
    }
}

TEST(MeshKit, GridsAreClosedAndOutward) {
    for (const Mesh& m : {torus(12, 6, 50, 15), lathe(9, 7, [](double t, double& r, double& z) { r = 30 * sinTurns(t / 2); z = -40 * cosTurns(t / 2); }),
                          box({-5, -6, -7}, {8, 9, 10})}) {
        expectClosed(m);
        EXPECT_GT(signedVolume(m), 0);
        // Normals agree with the faces' outward side.
        for (const Face& f : m.faces) {
            const Vec3 n = cross(m.positions[f.b] - m.positions[f.a], m.positions[f.c] - m.positions[f.a]);
            EXPECT_GT(dot(n, m.normals[f.a] + m.normals[f.b] + m.normals[f.c]), 0);
        }
    }
}

TEST(MeshKit, QuantisePadsAndStoresTheLoadedNormal) {
    Mesh m;
    m.addVertex({10.4, -3.6, 7.5}, normalised({1, 0, 0}));
    m.addVertex({0, 20, 0}, normalised({0, 1, 1}));
    m.addVertex({5, 5, 5}, normalised({0, 0, -1}));
    m.addFace(0, 1, 2, 200);
    const MeshFile f = quantise(m, 6, 3, "test");
    ASSERT_EQ(f.vertices.size(), 6u);
    const IntVertex& v = f.vertices[1];
    EXPECT_EQ(std::tie(v.x, v.y, v.z), std::tuple(int16_t(10), int16_t(-4), int16_t(8)));
    // The loader negates x of positions only: the stored normal is the loaded shape's.
    EXPECT_EQ(std::tie(v.nx, v.ny, v.nz), std::tuple(int16_t(-253), int16_t(0), int16_t(0)));
    EXPECT_EQ(f.vertices[2].ny, 179);
    // Padding vertices repeat used ones; padding faces have three equal indices.
    EXPECT_EQ(f.vertices[4].x, f.vertices[1].x);
    EXPECT_EQ(f.vertices[5].y, f.vertices[2].y);
    EXPECT_EQ(std::tie(f.faces[0].a, f.faces[0].b, f.faces[0].c), std::tuple(int16_t(1), int16_t(2), int16_t(3)));
    EXPECT_EQ(f.faces[0].attribute, 200);
    for (int k = 1; k < 3; ++k) EXPECT_TRUE(f.faces[size_t(k)].a == f.faces[size_t(k)].b && f.faces[size_t(k)].b == f.faces[size_t(k)].c);
    // Encoding and decoding round-trip; a wrong size is refused.
    pack::Bytes bytes = encode(f);
    EXPECT_EQ(bytes.size(), 4u + 12 * 6 + 8 * 3);
    MeshFile back;
    EXPECT_TRUE(decode(bytes, back));
    EXPECT_EQ(back.vertices[1].nx, -253);
    bytes.pop_back();
    EXPECT_FALSE(decode(bytes, back));
}

}  // namespace
