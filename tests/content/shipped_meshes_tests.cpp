// Every mesh of the built packs, read by the engine's own loaders as the scenes read them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "engine3d/mesh.h"
#include "resources/size_tables.h"
#include "show/fatal.h"
#include "tests/support/test_program.h"

namespace {

using resources::ProgramId;

struct ShippedMesh {
    ProgramId program;
    int16_t index;
    bool textured;  // read as a textured mesh (part two's, and the cube) or as a Gouraud mesh
};

const ShippedMesh Meshes[] = {
    {ProgramId::PartOne, 10, false}, {ProgramId::PartOne, 11, true},  {ProgramId::PartOne, 13, false},
    {ProgramId::PartOne, 14, false}, {ProgramId::PartOne, 15, false}, {ProgramId::PartOne, 16, false},
    {ProgramId::PartOne, 24, false}, {ProgramId::PartOne, 25, false}, {ProgramId::PartOne, 26, false},
    {ProgramId::PartOne, 27, false}, {ProgramId::PartTwo, 1, true},   {ProgramId::PartTwo, 5, true},
    {ProgramId::PartTwo, 8, true},   {ProgramId::PartTwo, 15, false},
};

// What the checks need from either record.
struct Loaded {
    int vertexCount = 0, faceCount = 0;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> positions;
    std::vector<std::tuple<int16_t, int16_t, int16_t>> normals;
    std::vector<int16_t> indices;
};

template <typename Mesh>
Loaded collect(const Mesh& m) {
    Loaded l;
    l.vertexCount = m.vertexCount;
    l.faceCount = m.faceCount;
    for (int i = 0; i < m.vertexCount; ++i) {
        l.positions.emplace_back(m.vertices[i].x, m.vertices[i].y, m.vertices[i].z);
        l.normals.emplace_back(m.vertices[i].nx, m.vertices[i].ny, m.vertices[i].nz);
    }
    l.indices.assign(m.indexList, m.indexList + 4 * m.faceCount);
    return l;
}

Loaded load(const ShippedMesh& s) {
    const std::string name(resources::sizeTable(s.program)[size_t(s.index)].name);
    if (s.textured) {
        engine3d::TexturedMesh m;
        engine3d::loadTexturedMesh(m, name, s.index);
        Loaded l = collect(m);
        engine3d::freeTexturedMesh(m);
        return l;
    }
    engine3d::GouraudMesh m;
    engine3d::loadGouraudMesh(m, name, s.index);
    Loaded l = collect(m);
    engine3d::freeGouraudMesh(m);
    return l;
}

TEST(ShippedMeshes, LoadWithTheEnginesLoaders) {
    for (const ShippedMesh& s : Meshes) {
        const auto& entry = resources::sizeTable(s.program)[size_t(s.index)];
        SCOPED_TRACE(std::string(entry.name));
        testing_support::TestProgram t(s.program, KALMORA_BINARY_DIR);
        Loaded m;
        try {
            m = load(s);
        } catch (const show::ProgramExit& e) {
            FAIL() << "the loader ended the program: " << e.printed;
        }
        // The counts are exactly what the slot holds.
        EXPECT_EQ(4 + 12 * m.vertexCount + 8 * m.faceCount, entry.size);

        // Faces name used vertices only (never the placeholder 0), each closing on its first.
        std::set<int> used;
        for (int f = 0; f < m.faceCount; ++f) {
            const int16_t* q = &m.indices[size_t(4 * f)];
            EXPECT_EQ(q[3], q[0]) << "face " << f;
            const bool degenerate = q[0] == q[1] && q[1] == q[2];  // padding: draws nothing
            for (int k = 0; k < 3; ++k) {
                EXPECT_LT(q[k], m.vertexCount) << "face " << f;
                if (degenerate) continue;
                EXPECT_GE(q[k], 1) << "face " << f;
                used.insert(q[k]);
            }
        }
        EXPECT_EQ(m.positions[0], std::make_tuple(0, 0, 0));

        // Normals of about unit length x 253; a zero normal only on a padding copy, which repeats
        // the position of a vertex that faces use.
        std::set<std::tuple<int32_t, int32_t, int32_t>> usedPositions;
        for (int v : used) usedPositions.insert(m.positions[size_t(v)]);
        for (int v = 1; v < m.vertexCount; ++v) {
            const auto [nx, ny, nz] = m.normals[size_t(v)];
            const double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
            if (length == 0) {
                EXPECT_FALSE(used.count(v)) << "vertex " << v << " is used but has no normal";
                EXPECT_TRUE(usedPositions.count(m.positions[size_t(v)])) << "vertex " << v;
                continue;
            }
            EXPECT_GE(length, 248.0) << "vertex " << v;
            EXPECT_LE(length, 256.0) << "vertex " << v;
        }
    }
}

}  // namespace
