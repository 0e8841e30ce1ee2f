// The mesh files of both packs: exact sizes and counts, valid indices, unit normals, outward
// winding under the engine's visibility rule, and the same bytes on every run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <algorithm>
#include <string>
#include <utility>

#include "resources/size_tables.h"
#include "tools/pack/mesh/mesh.h"
#include "tools/pack/registry.h"

namespace {

using pack::PackId;
using pack::mesh::IntFace;
using pack::mesh::IntVertex;
using pack::mesh::MeshFile;

struct MeshCase {
    PackId pack;
    int index;
    const char* name;
    int vertices, faces;
    bool closed;       // a closed surface that the engine culls (its winding must face outwards)
};

const MeshCase Meshes[] = {
    {PackId::PartOne, 10, "2donuts.gop", 257, 512, true},
    {PackId::PartOne, 11, "cubo.gop", 9, 12, true},
    {PackId::PartOne, 13, "man.gop", 931, 1807, true},
    {PackId::PartOne, 14, "copaex2.gop", 833, 416, false},
    {PackId::PartOne, 15, "copaexp2.gop", 833, 416, false},
    {PackId::PartOne, 16, "3prtope1.gop", 659, 1265, true},
    {PackId::PartOne, 24, "hsh3g1la.gop", 331, 626, true},
    {PackId::PartOne, 25, "hsh3g1lb.gop", 331, 626, true},
    {PackId::PartOne, 26, "hsh3g1lc.gop", 331, 626, true},
    {PackId::PartOne, 27, "hsh3g1l.gop", 897, 1722, true},
    {PackId::PartTwo, 1, "woman1.gop", 386, 769, true},
    {PackId::PartTwo, 5, "rosco3.gop", 180, 358, true},
    {PackId::PartTwo, 8, "skull01.gop", 1074, 1831, true},
    {PackId::PartTwo, 15, "c911.gop", 1684, 2580, true},
};

pack::Bytes make(PackId pack, int index) {
    const pack::ResourceMaker maker = pack::findResourceMaker(pack, index);
    return maker ? maker() : pack::Bytes{};
}

// The made bytes of each mesh, once per test run.
const pack::Bytes& bytesOf(const MeshCase& c) {
    static std::map<std::pair<int, int>, pack::Bytes> made;
    auto it = made.find({int(c.pack), c.index});
    if (it == made.end()) it = made.emplace(std::pair{int(c.pack), c.index}, make(c.pack, c.index)).first;
    return it->second;
}

MeshFile fileOf(const MeshCase& c) {
    MeshFile f;
    EXPECT_TRUE(pack::mesh::decode(bytesOf(c), f)) << c.name;
    return f;
}

TEST(MeshFiles, SizesAndCountsMatchTheSizeTables) {
    for (const MeshCase& c : Meshes) {
        SCOPED_TRACE(c.name);
        const auto table = resources::sizeTable(c.pack == PackId::PartOne ? resources::ProgramId::PartOne
                                                                          : resources::ProgramId::PartTwo);
        ASSERT_EQ(table[size_t(c.index)].name, c.name);
        const pack::Bytes& bytes = bytesOf(c);
        ASSERT_EQ(int(bytes.size()), table[size_t(c.index)].size);
        EXPECT_EQ(int(bytes.size()), 4 + 12 * c.vertices + 8 * c.faces);
        const MeshFile f = fileOf(c);
        EXPECT_EQ(int(f.vertices.size()), c.vertices);
        EXPECT_EQ(int(f.faces.size()), c.faces);
    }
}

TEST(MeshFiles, PlaceholderIndicesAndNormals) {
    for (const MeshCase& c : Meshes) {
        SCOPED_TRACE(c.name);
        const MeshFile f = fileOf(c);
        const IntVertex& v0 = f.vertices[0];
        EXPECT_TRUE(v0.x == 0 && v0.y == 0 && v0.z == 0);
        std::set<std::tuple<int, int, int>> seen;
        int usedVertices = 0;
        std::vector<bool> used(f.vertices.size());
        for (const IntFace& face : f.faces) {
            for (int16_t i : {face.a, face.b, face.c}) {
                ASSERT_GE(i, 1);
                ASSERT_LT(i, c.vertices);
                used[size_t(i)] = true;
            }
            // A face is a real triangle or a padding face with three equal indices.
            const bool allEqual = face.a == face.b && face.b == face.c;
            const bool allDistinct = face.a != face.b && face.b != face.c && face.a != face.c;
            EXPECT_TRUE(allEqual || allDistinct) << face.a << " " << face.b << " " << face.c;
        }
        for (size_t i = 1; i < f.vertices.size(); ++i) {
            const IntVertex& v = f.vertices[i];
            usedVertices += used[i];
            const bool copy = !seen.insert({v.x, v.y, v.z}).second;
            const int len2 = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
            if (len2 == 0 && copy) continue;  // a padding copy may carry no normal
            EXPECT_GE(len2, 248 * 248) << "vertex " << i;
            EXPECT_LE(len2, 256 * 256) << "vertex " << i;
            // Within the engine's comfortable range of model units.
            EXPECT_LE(std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}), 400) << "vertex " << i;
            // Padding vertices repeat a used position: the bounding box is the shape's own.
            if (!used[i]) {
                EXPECT_TRUE(copy) << "unused vertex " << i << " is not a copy";
            }
        }
        EXPECT_GT(usedVertices, c.vertices / 2);
    }
}

// The engine's transform of one loaded vertex (x negated) to the screen, at quarter-turn angles.
struct Screen {
    int32_t x, y, depth;
};
Screen project(const IntVertex& v, int angleA, int angleB, int32_t distance) {
    auto sine = [](int a) { return (a & 511) == 128 ? 256 : (a & 511) == 384 ? -256 : 0; };
    auto cosine = [&](int a) { return sine(a + 128); };
    const int32_t sa = sine(angleA), ca = cosine(angleA), sb = sine(angleB), cb = cosine(angleB);
    const int32_t x = -v.x, y = v.y, z = v.z;
    const int32_t X = (x * sa + y * ca) >> 2;
    const int32_t Y = ((x * (ca * cb) >> 8) - (y * (sa * cb) >> 8) + z * sb) >> 2;
    const int32_t Z = ((x * (ca * sb) >> 8) - (y * (sa * sb) >> 8) - z * cb) >> 2;
    const int32_t d = Z + distance;
    return {160 + X * 500 / d, 100 - Y * 400 / d, Z};
}

TEST(MeshFiles, ClosedMeshesShowTheirOutsideUnderTheEngineRule) {
    // The Gouraud renderer draws a face when the cross product of its screen points is positive.
    // On a closed surface seen from outside, those must be the near faces: the drawn faces' mean
    // depth lies well in front of the culled faces'. An inside-out mesh shows its far side.
    const int views[6][2] = {{0, 0}, {0, 256}, {0, 128}, {0, 384}, {128, 128}, {384, 128}};
    for (const MeshCase& c : Meshes) {
        if (!c.closed) continue;
        SCOPED_TRACE(c.name);
        const MeshFile f = fileOf(c);
        for (const auto& view : views) {
            SCOPED_TRACE(testing::Message() << "angles " << view[0] << ", " << view[1]);
            double shownArea = 0, shownDepth = 0, culledArea = 0, culledDepth = 0;
            for (const IntFace& face : f.faces) {
                const Screen p0 = project(f.vertices[size_t(face.a)], view[0], view[1], 60000);
                const Screen p1 = project(f.vertices[size_t(face.b)], view[0], view[1], 60000);
                const Screen p2 = project(f.vertices[size_t(face.c)], view[0], view[1], 60000);
                const double cross = double(p0.x - p1.x) * (p2.y - p1.y) - double(p0.y - p1.y) * (p2.x - p1.x);
                const double depth = (double(p0.depth) + p1.depth + p2.depth) / 3;
                if (cross > 0) {
                    shownArea += cross;
                    shownDepth += cross * depth;
                } else {
                    culledArea -= cross;
                    culledDepth -= cross * depth;
                }
            }
            ASSERT_GT(shownArea, 0.0);
            ASSERT_GT(culledArea, 0.0);
            EXPECT_LT(shownDepth / shownArea, culledDepth / culledArea);
        }
        // In the file's own right-handed axes the faces wind counter-clockwise seen from outside:
        // the enclosed volume is positive.
        double volume = 0;
        for (const IntFace& face : f.faces) {
            const IntVertex &a = f.vertices[size_t(face.a)], &b = f.vertices[size_t(face.b)], &d = f.vertices[size_t(face.c)];
            volume += double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) - double(a.y) * (double(b.x) * d.z - double(b.z) * d.x) +
                      double(a.z) * (double(b.x) * d.y - double(b.y) * d.x);
        }
        EXPECT_GT(volume, 0.0);
    }
}

TEST(MeshFiles, FacesTowardTheViewerAreDrawnAndFacesAwayAreCulled) {
    // At angles 0 model z points towards the viewer. The cube's side at z = +40 (faces 0, 1 by the
    // layout of cubo.gop) faces the viewer: the engine's cross product must be positive there and
    // negative for the side at z = -40.
    const MeshCase& cube = Meshes[1];
    const MeshFile f = fileOf(cube);
    auto cross = [&](const IntFace& face) {
        const Screen p0 = project(f.vertices[size_t(face.a)], 0, 0, 20480);
        const Screen p1 = project(f.vertices[size_t(face.b)], 0, 0, 20480);
        const Screen p2 = project(f.vertices[size_t(face.c)], 0, 0, 20480);
        return (p0.x - p1.x) * (p2.y - p1.y) - (p0.y - p1.y) * (p2.x - p1.x);
    };
    for (size_t i = 0; i < f.faces.size(); ++i) {
        const IntFace& face = f.faces[i];
        const int z = f.vertices[size_t(face.a)].z + f.vertices[size_t(face.b)].z + f.vertices[size_t(face.c)].z;
        SCOPED_TRACE(i);
        if (z == 120) {
            EXPECT_GT(cross(face), 0);
        } else if (z == -120) {
            EXPECT_LT(cross(face), 0);
        }
    }
    EXPECT_EQ(f.vertices[1].z, 40);
}

// Byte-exact agreement with recorded content is the pack hash test's job; here: no state leaks
// from one generation to the next.
TEST(MeshFiles, SameBytesOnEveryRun) {
    for (const MeshCase& c : Meshes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(make(c.pack, c.index), bytesOf(c));
    }
    // The sculpture's offset file too.
    const pack::Bytes dxs = make(PackId::PartOne, 17);
    EXPECT_EQ(make(PackId::PartOne, 17), dxs);
}

}  // namespace
