// The placeholders and the real tables the builder computes: the cube, the spheres, the silent
// modules' timing, warp frames, height map, sine table.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <set>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/mesh_format.h"
#include "tools/pack/placeholders/placeholders.h"
#include "tools/pack/sine_table.h"

namespace {

using pack::MeshData;
using pack::MeshFace;
using pack::PackId;

// Screen points of a mesh as the engine projects them (rotation by the two angles, perspective
// onto 320 x 200), and the engine's visibility test of one face.
struct Rotated { int64_t x, y, z; };   // X', Y', Z'
struct Projected { int32_t x, y; };

// Angles count 512 steps to a turn: adding 128 gives the cosine, and the mask wraps the index.
// Table values are scaled by 256 and the last shift takes off only 4, so results are 64 times mesh
// units: y = 40 at angles 0, 0 gives X' = 40 * 256 / 4 = 2560.
Rotated rotate(const pack::MeshVertex& v, int angleA, int angleB) {
    const auto& sine = pack::sineValues();
    const int32_t sa = sine[size_t(angleA & 511)], ca = sine[size_t((angleA + 128) & 511)];
    const int32_t sb = sine[size_t(angleB & 511)], cb = sine[size_t((angleB + 128) & 511)];
    const int32_t x = -v.x, y = v.y, z = v.z;  // the loader negates x
    // A product of two table values is scaled by 65536, so the shift by 8 is needed before adding
    // z * sb.
    return {(x * sa + y * ca) >> 2, ((x * (ca * cb) >> 8) - (y * (sa * cb) >> 8) + z * sb) >> 2,
            ((x * (ca * sb) >> 8) - (y * (sa * sb) >> 8) - z * cb) >> 2};
}

// In the rotated points' 64-fold scale, so 320 mesh units. A cube corner reaches about 4434, which
// keeps the divisor in project positive.
constexpr int32_t Distance = 20480;

Projected project(const pack::MeshVertex& v, int angleA, int angleB) {
    const Rotated r = rotate(v, angleA, angleB);
    const int32_t d = int32_t(r.z) + Distance;
    return {160 + int32_t(r.x * 500 / d), 100 - int32_t(r.y * 400 / d)};
}

// The engine's test: drawn when the screen points' cross product is not negative.
int16_t screenCross(const MeshData& m, const MeshFace& f, int angleA, int angleB) {
    const Projected p0 = project(m.vertices[size_t(f.a)], angleA, angleB);
    const Projected p1 = project(m.vertices[size_t(f.b)], angleA, angleB);
    const Projected p2 = project(m.vertices[size_t(f.c)], angleA, angleB);
    const int32_t cross = (p0.x - p1.x) * (p2.y - p1.y) - (p0.y - p1.y) * (p2.x - p1.x);
    // A cube side seen square on covers 142 x 114 pixels, so its cross product, 16188, still fits
    // 16 bits with its sign.
    return int16_t(cross);
}

// Whether the eye (where the perspective divisor is 0) lies on the outer side of the face's plane;
// nullopt when it lies almost in the plane. The mesh is convex around its origin.
std::optional<bool> outsideTowardsEye(const MeshData& m, const MeshFace& f, int angleA, int angleB) {
    const Rotated a = rotate(m.vertices[size_t(f.a)], angleA, angleB);
    const Rotated b = rotate(m.vertices[size_t(f.b)], angleA, angleB);
    const Rotated c = rotate(m.vertices[size_t(f.c)], angleA, angleB);
    const Rotated u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
    Rotated n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    // The normal's direction depends on the corner order, which is the thing under test. Turning
    // it to agree with the sum of the corners, which points away from the origin inside the mesh,
    // makes the answer independent of that order.
    if (n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z) < 0) n = {-n.x, -n.y, -n.z};
    const Rotated e{-a.x, -a.y, -Distance - a.z};
    const double dot = double(n.x) * double(e.x) + double(n.y) * double(e.y) + double(n.z) * double(e.z);
    const double scale = std::sqrt(double(n.x * n.x + n.y * n.y + n.z * n.z)) *
                         std::sqrt(double(e.x * e.x + e.y * e.y + e.z * e.z));
    // dot / scale is the cosine between the normal and the line to the eye. Below 0.02 the face is
    // within about 1.1 degrees of edge-on, where cutting to whole pixels can change the sign on
    // the screen.
    if (std::abs(dot) < 0.02 * scale) return std::nullopt;
    return dot > 0;
}

// A failed ASSERT leaves only this helper, so the caller's loops go on with the other faces and
// angles.
void expectWindingRight(const MeshData& m, const MeshFace& f, int angleA, int angleB) {
    // Faces that come out collinear on the screen are drawn whichever way they turn.
    const auto outside = outsideTowardsEye(m, f, angleA, angleB);
    const int16_t cross = screenCross(m, f, angleA, angleB);
    if (outside && cross != 0) {
        ASSERT_EQ(cross > 0, *outside) << f.a << " " << f.b << " " << f.c << " at " << angleA << ", " << angleB;
    }
}

// The angle loops at the end try 14 x 13 = 182 views. Since 37 and 41 are odd, 0 is the only
// quarter turn they meet, and the other angles give slanted views.
TEST(PlaceholderMeshes, TheCubeAsTheDonutSceneExpectsIt) {
    const MeshData cube = pack::placeholders::cubeMesh();
    ASSERT_EQ(cube.vertices.size(), 9u);
    ASSERT_EQ(cube.faces.size(), 12u);
    EXPECT_EQ(pack::serializeMesh(cube).size(), 208u);
    EXPECT_EQ(cube.vertices[0].x, 0);
    EXPECT_EQ(cube.vertices[1].x, -40);
    EXPECT_EQ(cube.vertices[1].y, -40);
    EXPECT_EQ(cube.vertices[1].z, 40);
    // With every coordinate at plus or minus 40 only eight corners are possible, so eight
    // different entries prove that none is missing or doubled. Vertex 0, with x = 0, is no corner
    // and is left out.
    std::set<std::tuple<int, int, int>> corners;
    for (size_t i = 1; i < 9; ++i) {
        const auto& v = cube.vertices[i];
        for (int16_t c : {v.x, v.y, v.z}) EXPECT_EQ(std::abs(c), 40);
        corners.insert({v.x, v.y, v.z});
    }
    EXPECT_EQ(corners.size(), 8u);
    for (size_t s = 0; s < 6; ++s) {
        const MeshFace& even = cube.faces[2 * s];
        const MeshFace& odd = cube.faces[2 * s + 1];
        EXPECT_EQ(even.attribute, -103);
        EXPECT_EQ(odd.attribute, -103);
        // The first and third corners of the even face are the first and second of the odd one,
        // and the two triangles make one side.
        EXPECT_EQ(odd.a, even.a) << s;
        EXPECT_EQ(odd.b, even.c) << s;
        const std::set<int16_t> quad{even.a, even.b, even.c, odd.c};
        EXPECT_EQ(quad.size(), 4u) << s;
    }
    // Each face is drawn exactly when the eye sees its outer side, at any angles.
    for (int a = 0; a < 512; a += 37)
        for (int b = 0; b < 512; b += 41)
            for (const MeshFace& f : cube.faces) expectWindingRight(cube, f, a, b);
}

TEST(PlaceholderMeshes, SpheresHaveTheSlotsCountsAndFaceOutwards) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo})
        for (int index = 1; index < pack::slotCount(pack); ++index) {
            const pack::Slot s = pack::slot(pack, index);
            if (s.kind != pack::ResourceKind::Mesh || (pack == PackId::PartOne && index == 11)) continue;
            SCOPED_TRACE(std::string(s.name));
            const pack::Bytes bytes = pack::placeholders::placeholderMesh(pack, index);
            ASSERT_EQ(bytes.size(), size_t(s.size));
            // Must pass before the next line, which dereferences the parse result without a check
            // of its own.
            ASSERT_EQ(pack::checkMesh(bytes), std::nullopt);
            const MeshData m = *pack::parseMesh(bytes);
            if (const auto counts = pack::requiredMeshCounts(pack, index)) {
                EXPECT_EQ(int(m.vertices.size()), counts->vertices);
                EXPECT_EQ(int(m.faces.size()), counts->faces);
            }
            int real = 0;
            for (const MeshFace& f : m.faces) {
                // Padding has a zero normal and would pass the winding check below without proving
                // anything, so it is set apart. A face with just two equal corners is neither
                // padding nor a triangle and fails.
                if (f.a == f.b || f.b == f.c || f.a == f.c) {
                    ASSERT_TRUE(f.a == f.b && f.b == f.c) << "padding faces have three equal corners";
                    continue;
                }
                ++real;
                // Counter-clockwise seen from outside in file coordinates, the winding the cube test
                // ties to the engine's visibility test (a few faces near the poles round to no area).
                const auto& a = m.vertices[size_t(f.a)];
                const auto& b = m.vertices[size_t(f.b)];
                const auto& c = m.vertices[size_t(f.c)];
                const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
                const int64_t nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
                // As in outsideTowardsEye, but the normal is not turned: a negative value means
                // that the corners themselves run the wrong way round.
                ASSERT_GE(nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z), 0)
                    << f.a << " " << f.b << " " << f.c;
            }
            // Keeps padding from making up the counts: of 12 faces at least 5 must be real.
            EXPECT_GT(real, int(m.faces.size()) / 3);
            for (const auto& v : m.vertices) {
                const int n2 = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
                // Vertex 0 is recognised by its address, so v must stay a reference; a copy would
                // never match.
                if (&v == &m.vertices[0]) continue;
                EXPECT_NEAR(std::sqrt(double(n2)), 253.0, 2.0);
            }
        }
}

TEST(PlaceholderMeshes, CountsForEverySize) {
    for (size_t size : {size_t{7184}, size_t{10788}, size_t{208}, size_t{36}}) {
        const auto counts = pack::countsForSize(size);
        ASSERT_TRUE(counts) << size;
        EXPECT_EQ(pack::meshFileSize(size_t(counts->vertices), size_t(counts->faces)), size);
    }
    EXPECT_FALSE(pack::countsForSize(7182));
}

TEST(PlaceholderModule, SilentOrdersStartWhenTheScenesExpect) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        SCOPED_TRACE(int(pack));
        const pack::Bytes gdm = pack::placeholders::placeholderModule(pack);
        const std::vector<double> targets = pack::placeholders::moduleOrderTargets(pack);
        ASSERT_EQ(targets.size(), pack == PackId::PartOne ? 29u : 42u);
        int error = 0;
        openmpt_module* mod = openmpt_module_create_from_memory2(gdm.data(), gdm.size(), nullptr, nullptr, nullptr,
                                                                 nullptr, &error, nullptr, nullptr);
        ASSERT_NE(mod, nullptr) << error;
        EXPECT_EQ(openmpt_module_get_num_channels(mod), 8);
        EXPECT_EQ(openmpt_module_get_num_orders(mod), int(targets.size()));
        // Seeking returns the time of the new position, so row 0 of each order gives its start
        // without playing the module.
        for (size_t o = 0; o < targets.size(); ++o)
            EXPECT_NEAR(openmpt_module_set_position_order_row(mod, int(o), 0), targets[o], 0.2) << o;
        EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), targets.back() + pack::placeholders::LastOrderSeconds, 0.2);
        // Silence: every rendered frame is zero.
        openmpt_module_set_position_seconds(mod, 0.0);
        // 4800 frames at 48000 Hz are the first tenth of a second; a stereo frame takes two
        // entries, but the read returns frames. The rewind is needed because the loop above left
        // the module at its last order.
        std::vector<int16_t> pcm(2 * 4800);
        ASSERT_EQ(openmpt_module_read_interleaved_stereo(mod, 48000, 4800, pcm.data()), 4800u);
        for (int16_t s : pcm) ASSERT_EQ(s, 0);
        openmpt_module_destroy(mod);
    }
}

TEST(PlaceholderTables, WarpFramesAreTheUndistortedLattice) {
    const pack::Bytes w = pack::placeholders::placeholderWarpFrames();
    ASSERT_EQ(w.size(), 7600u);
    // A frame is 10 x 10 points of two 16-bit numbers, low byte first, row before column: value(4,
    // 0, 1, 1) reads bytes 1606 and 1607.
    const auto value = [&](int frame, int j, int i, int k) {
        const size_t at = size_t(frame) * 400 + size_t(j * 10 + i) * 4 + size_t(k) * 2;
        return int16_t(w[at] | w[at + 1] << 8);
    };
    for (int f = 0; f < 19; ++f)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                ASSERT_EQ(value(f, j, i, 0), 199 * j / 9);
                ASSERT_EQ(value(f, j, i, 1), 319 * i / 9);
            }
    EXPECT_EQ(value(4, 9, 9, 0), 199);
    EXPECT_EQ(value(4, 0, 9, 1), 319);
    EXPECT_EQ(value(4, 0, 1, 1), 35);
}

TEST(PlaceholderTables, HeightMapRollsAndTiles) {
    const pack::Bytes h = pack::placeholders::placeholderHeightMap();
    ASSERT_EQ(h.size(), 65536u);
    int inside = 0, seam = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t v = h[size_t(y * 256 + x)];
            ASSERT_GE(v, 2);
            ASSERT_LE(v, 250);
            // The modulo leads from the last column or row back to the first; pixels there count
            // towards seam, the others towards inside.
            const int d = std::max(std::abs(v - h[size_t(y * 256 + (x + 1) % 256)]), std::abs(v - h[size_t(((y + 1) % 256) * 256 + x)]));
            (x == 255 || y == 255 ? seam : inside) = std::max(x == 255 || y == 255 ? seam : inside, d);
        }
    // A flat map would have both maxima at 0 and pass the seam check below trivially.
    EXPECT_GT(inside, 0);
    EXPECT_LE(seam, inside);
}

TEST(PlaceholderPictures, DataMapsAreNeutral) {
    const pack::art::Image lens = pack::art::decodeFgd(pack::placeholders::placeholderPicture(PackId::PartOne, 19));
    EXPECT_EQ(lens.at(32, 27), 128);  // 2 x (0 + 64): no displacement
    EXPECT_EQ(lens.at(0, 0), 0xFE);   // outside the ball
    const pack::art::Image clouds = pack::art::decodeFgd(pack::placeholders::placeholderPicture(PackId::PartOne, 1));
    for (uint8_t p : clouds.pixels) ASSERT_EQ(p, 0);
}

TEST(SineTable, TruncatedSinesAndCosinesForBothPacks) {
    const pack::Bytes t = pack::makeSineTable();
    ASSERT_EQ(t.size(), 2048u);
    // 512 sines come first, then 512 cosines, low byte first; the cast restores the sign, so bytes
    // 00 FF read as -256.
    const auto sine = [&](int i) { return int16_t(t[size_t(i) * 2] | t[size_t(i) * 2 + 1] << 8); };
    const auto cosine = [&](int i) { return sine(512 + i); };
    struct Case { int i; int16_t sine, cosine; };
    // The last case tells truncation from rounding: 256 times the cosine of one step is 255.98 and
    // must give 255.
    const Case cases[] = {{0, 0, 256}, {128, 256, 0}, {256, 0, -256}, {384, -256, 0}, {1, 3, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(sine(c.i), c.sine) << c.i;
        EXPECT_EQ(cosine(c.i), c.cosine) << c.i;
    }
    const double pi = 3.14159265358979323846;
    // A sine is the cosine a quarter turn earlier, and 128 back is 384 forward in a ring of 512.
    // Entry 257 is -3.14 and must give -3, where rounding down would give -4.
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(sine(i), cosine((i + 384) & 511)) << i;
        // The test may lean on the C library: an independent reference, truncated toward zero.
        ASSERT_EQ(sine(i), int16_t(std::trunc(256.0 * std::sin(2.0 * pi * i / 512.0)))) << i;
    }
}

}  // namespace
