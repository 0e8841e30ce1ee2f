// tests/engine3d/test_meshes.h — mesh files built in code for the 3D engine's tests and
// benchmarks: a builder of the mesh-file bytes, the cube of the donut scene and a torus, and for the
// running program a computed sine table and a program file holding one resource.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <fstream>
#include <vector>

#include "resources/packed_file.h"
#include "show/program.h"

namespace engine3d_test {

// The bytes of a mesh file: counts, vertex records (x, y, z, nx, ny, nz), face records
// (attribute, va, vb, vc), little-endian int16.
struct MeshFileBuilder {
    struct Vertex {
        int16_t x, y, z, nx, ny, nz;
    };
    struct Face {
        int16_t attribute, a, b, c;
    };
    std::vector<Vertex> vertices{{0, 0, 0, 0, 0, 0}};  // the placeholder
    std::vector<Face> faces;

    int16_t add(int16_t x, int16_t y, int16_t z, int16_t nx = 0, int16_t ny = 0, int16_t nz = 0) {
        vertices.push_back({x, y, z, nx, ny, nz});
        return int16_t(vertices.size() - 1);
    }
    void face(int16_t attribute, int16_t a, int16_t b, int16_t c) { faces.push_back({attribute, a, b, c}); }

    static void put(std::vector<uint8_t>& out, int16_t v) {
        out.push_back(uint8_t(uint16_t(v) & 0xFF));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        put(out, int16_t(vertices.size()));
        put(out, int16_t(faces.size()));
        for (const Vertex& v : vertices) {
            for (int16_t w : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) put(out, w);
        }
        for (const Face& f : faces) {
            for (int16_t w : {f.attribute, f.a, f.b, f.c}) put(out, w);
        }
        return out;
    }
};

// The cube of the donut scene: corners (+-40, +-40, +-40), 12 faces of attribute -103, side s made of
// faces 2s (a, b, c) and 2s + 1 (a, c, d), wound so that a side turned to the viewer is drawn.
inline MeshFileBuilder cubeMesh() {
    MeshFileBuilder m;
    // Vertex 1 + 4x + 2y + z' holds the corner with x, y = 0 for -40, 1 for +40 and z' = 0 for +40,
    // 1 for -40, so that vertex 1 is the file's (-40, -40, 40).
    for (int i = 0; i < 8; ++i) {
        const int16_t x = (i & 4) ? 40 : -40, y = (i & 2) ? 40 : -40, z = (i & 1) ? -40 : 40;
        m.add(x, y, z, int16_t(x * 146 / 40), int16_t(y * 146 / 40), int16_t(z * 146 / 40));
    }
    auto v = [](int x, int y, int zPlus) { return int16_t(1 + 4 * x + 2 * y + (zPlus ? 0 : 1)); };
    // Each side's four corners in order around it, counter-clockwise seen from outside in file space.
    const int16_t sides[6][4] = {
        {v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)},  // z = +40
        {v(0, 1, 0), v(1, 1, 0), v(1, 0, 0), v(0, 0, 0)},  // z = -40
        {v(1, 0, 0), v(1, 1, 0), v(1, 1, 1), v(1, 0, 1)},  // x = +40
        {v(0, 0, 1), v(0, 1, 1), v(0, 1, 0), v(0, 0, 0)},  // x = -40
        {v(0, 1, 1), v(1, 1, 1), v(1, 1, 0), v(0, 1, 0)},  // y = +40
        {v(0, 0, 0), v(1, 0, 0), v(1, 0, 1), v(0, 0, 1)},  // y = -40
    };
    for (const auto& s : sides) {
        m.face(-103, s[0], s[1], s[2]);
        m.face(-103, s[0], s[2], s[3]);
    }
    return m;
}

// Where the render tests put a torus: wholly on the screen and over its edges.
struct TorusPlacement {
    int32_t centreX, centreY, angleA, angleB, distance;
};
inline constexpr TorusPlacement TorusPlacements[] = {
    {160, 100, 30, 70, 28000}, {160, 100, 200, 13, 20000}, {10, 190, 90, 40, 15000}, {300, 20, 300, 400, 18000}};

// A torus around the z axis: `around` x `tube` vertices, two faces per quad, unit normals x 253,
// face base colours from `colourOf(segment)`.
template <typename ColourOf>
MeshFileBuilder torusMesh(int around, int tube, double ringRadius, double tubeRadius, ColourOf colourOf) {
    MeshFileBuilder m;
    const double pi = std::numbers::pi;
    for (int i = 0; i < around; ++i) {
        const double u = 2 * pi * i / around;
        for (int j = 0; j < tube; ++j) {
            const double w = 2 * pi * j / tube;
            const double rr = ringRadius + tubeRadius * std::cos(w);
            m.add(int16_t(std::lround(rr * std::cos(u))), int16_t(std::lround(rr * std::sin(u))),
                  int16_t(std::lround(tubeRadius * std::sin(w))), int16_t(std::lround(253 * std::cos(w) * std::cos(u))),
                  int16_t(std::lround(253 * std::cos(w) * std::sin(u))), int16_t(std::lround(253 * std::sin(w))));
        }
    }
    auto at = [&](int i, int j) { return int16_t(1 + (i % around) * tube + (j % tube)); };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const int16_t colour = int16_t(colourOf(i));
            m.face(colour, at(i, j), at(i, j + 1), at(i + 1, j + 1));
            m.face(colour, at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    return m;
}

// For the running program:
// sine[i] = 256 sin(2 pi i / 512) truncated, cosine likewise, as "sincos.tbl" holds them.
inline void fillSineTable() {
    resources::SineTable& t = show::program().sineTable;
    for (int i = 0; i < 512; ++i) {
        const double a = 2 * std::numbers::pi * i / 512;
        t.sine[size_t(i)] = int16_t(std::trunc(256 * std::sin(a)));
        t.cosine[size_t(i)] = int16_t(std::trunc(256 * std::cos(a)));
    }
    // Exact quarter turns, whatever the library's last bits.
    for (int q = 0; q < 4; ++q) {
        const int16_t s[4] = {0, 256, 0, -256}, c[4] = {256, 0, -256, 0};
        t.sine[size_t(q * 128)] = s[q];
        t.cosine[size_t(q * 128)] = c[q];
    }
}

// Writes the program file with `bytes` as resource `index` (nothing after it).
inline void writeResource(int16_t index, const std::vector<uint8_t>& bytes) {
    std::ofstream out(resources::programFilePath(), std::ios::binary | std::ios::trunc);
    const std::vector<char> padding(size_t(resources::resourceOffset(index)), 0);
    out.write(padding.data(), std::streamsize(padding.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace engine3d_test
