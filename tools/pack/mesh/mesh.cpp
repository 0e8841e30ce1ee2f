/*
 * Joins and transforms triangle meshes in doubles, then fixes them to exact record counts and
 * writes them as 16-bit words. Builders append parts and pad them, so that a later part starts at
 * a known record; quantise then shifts the indices by one for the placeholder record, and encode
 * lays out the bytes that decode reads back. Positions and normals run in parallel, which append,
 * pad and computeNormals restore by resizing the normals. A mesh too large for its file, or a
 * coordinate outside 16 bits, ends the tool with a message.
 */
#include "tools/pack/mesh/mesh.h"

#include <cstdio>
#include <cstdlib>

namespace pack::mesh {

int Mesh::append(const Mesh& other) {
    const int base = int(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    // A part that came without all its normals gets zero ones here, so the next append starts with
    // both lists equally long.
    normals.resize(positions.size());
    for (Face f : other.faces) faces.push_back({f.a + base, f.b + base, f.c + base, f.attribute});
    return base;
}

void computeNormals(Mesh& mesh) {
    std::vector<Vec3> sum(mesh.positions.size());
    for (const Face& f : mesh.faces) {
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // large faces weigh more in the sum and degenerate ones add nothing.
        const Vec3 n = cross(mesh.positions[f.b] - mesh.positions[f.a], mesh.positions[f.c] - mesh.positions[f.a]);
        sum[f.a] += n;
        sum[f.b] += n;
        sum[f.c] += n;
    }
    mesh.normals.resize(mesh.positions.size());
    for (size_t i = 0; i < sum.size(); ++i) mesh.normals[i] = normalised(sum[i]);
}

void orientByNormals(Mesh& mesh) {
    for (Face& f : mesh.faces) {
        const Vec3 n = cross(mesh.positions[f.b] - mesh.positions[f.a], mesh.positions[f.c] - mesh.positions[f.a]);
        const Vec3 ref = mesh.normals[f.a] + mesh.normals[f.b] + mesh.normals[f.c];
        // Exchanging two corners negates the cross product. A face whose normals sum to zero, or
        // lie in its plane, keeps its winding.
        if (dot(n, ref) < 0) std::swap(f.b, f.c);
    }
}

// Angles are in whole turns. A quarter turn (0.25) about x takes y to z, about y takes z to x, and
// about z takes x to y.
Affine rotationX(double turns) {
    const double c = cosTurns(turns), s = sinTurns(turns);
    return {{1, 0, 0}, {0, c, -s}, {0, s, c}, {}};
}
Affine rotationY(double turns) {
    const double c = cosTurns(turns), s = sinTurns(turns);
    return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}, {}};
}
Affine rotationZ(double turns) {
    const double c = cosTurns(turns), s = sinTurns(turns);
    return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}, {}};
}
Affine scaling(Vec3 s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {}}; }
Affine translation(Vec3 t) { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, t}; }

Affine compose(const Affine& o, const Affine& i) {
    // Columns of the inner matrix.
    const Vec3 c0{i.r0.x, i.r1.x, i.r2.x}, c1{i.r0.y, i.r1.y, i.r2.y}, c2{i.r0.z, i.r1.z, i.r2.z};
    Affine r;
    r.r0 = {dot(o.r0, c0), dot(o.r0, c1), dot(o.r0, c2)};
    r.r1 = {dot(o.r1, c0), dot(o.r1, c1), dot(o.r1, c2)};
    r.r2 = {dot(o.r2, c0), dot(o.r2, c1), dot(o.r2, c2)};
    // The inner offset passes through the whole outer map, its offset included. So
    // translation(Hub) composed with rotationZ(turn) spins the hub about its own axis and then
    // moves it, instead of swinging it round the origin.
    r.offset = o.apply(i.offset);
    return r;
}

Mesh transformed(const Mesh& mesh, const Affine& t) {
    // Normals go through the inverse transpose: the cofactor matrix, up to a positive factor
    // (the determinant of a rotation times positive scales is positive).
    const Vec3 c0 = cross(t.r1, t.r2), c1 = cross(t.r2, t.r0), c2 = cross(t.r0, t.r1);
    Mesh out = mesh;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        out.positions[i] = t.apply(mesh.positions[i]);
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3{};
        // Under a scale of (1, 1, 2) the normal direction (0, 1, 1) becomes (0, 2, 1): it leans
        // away from the stretched axis. The offset plays no part.
        out.normals[i] = normalised(c0 * n.x + c1 * n.y + c2 * n.z);
    }
    return out;
}

namespace {

int16_t roundToInt16(double v, const char* name) {
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The range is tested before the
    // cast, which would otherwise wrap a large coordinate to the far side.
    const double r = std::floor(v + 0.5);
    if (r < -32768 || r > 32767) {
        std::fprintf(stderr, "kalmora-pack: %s: coordinate %.1f does not fit 16 bits\n", name, v);
        std::abort();
    }
    return int16_t(r);
}

}  // namespace

// The counts here leave out the placeholder. The helicopter's body is padded to 566 vertices, so
// its rotor starts at index 566, which quantise writes as record 567.
void pad(Mesh& mesh, int vertexCount, int faceCount, const char* name) {
    const int used = int(mesh.positions.size());
    if (used > vertexCount || int(mesh.faces.size()) > faceCount || used == 0) {
        std::fprintf(stderr, "kalmora-pack: %s: part has %d vertices and %zu faces, room for %d and %d\n", name, used,
                     mesh.faces.size(), vertexCount, faceCount);
        std::abort();
    }
    mesh.normals.resize(mesh.positions.size());
    for (int i = used; i < vertexCount; ++i) mesh.addVertex(mesh.positions[size_t(i - used) % size_t(used)], mesh.normals[size_t(i - used) % size_t(used)]);
    const int16_t attribute = mesh.faces.empty() ? int16_t(0) : mesh.faces.back().attribute;
    while (int(mesh.faces.size()) < faceCount) mesh.addFace(0, 0, 0, attribute);
}

MeshFile quantise(const Mesh& mesh, int vertexCount, int faceCount, const char* name) {
    const int used = int(mesh.positions.size());
    // The extra one is the placeholder. An empty mesh is refused too, since the padding below
    // takes a remainder by the used count.
    if (used + 1 > vertexCount || int(mesh.faces.size()) > faceCount || used == 0) {
        std::fprintf(stderr, "kalmora-pack: %s: mesh has %d vertices and %zu faces, the file holds %d and %d\n",
                     name, used + 1, mesh.faces.size(), vertexCount, faceCount);
        std::abort();
    }
    MeshFile file;
    file.vertices.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount - 1; ++i) {
        // Padding repeats used vertices in turn, so the bounding box stays the shape's own.
        const int src = i < used ? i : (i - used) % used;
        const Vec3 p = mesh.positions[src];
        const Vec3 n = src < int(mesh.normals.size()) ? mesh.normals[src] : Vec3{};
        IntVertex& v = file.vertices[size_t(i) + 1];
        v.x = roundToInt16(p.x, name);
        v.y = roundToInt16(p.y, name);
        v.z = roundToInt16(p.z, name);
        // The engine negates loaded x but not the normal's x: store the loaded shape's normal.
        v.nx = roundToInt16(-n.x * NormalLength, name);
        v.ny = roundToInt16(n.y * NormalLength, name);
        v.nz = roundToInt16(n.z * NormalLength, name);
    }
    file.faces.resize(size_t(faceCount));
    for (int f = 0; f < faceCount; ++f) {
        IntFace& out = file.faces[size_t(f)];
        if (f < int(mesh.faces.size())) {
            const Face& in = mesh.faces[size_t(f)];
            // Mesh index 0 is file record 1, because record 0 holds the placeholder and stays all
            // zero.
            out = {in.attribute, int16_t(in.a + 1), int16_t(in.b + 1), int16_t(in.c + 1)};
        } else {
            // Three equal indices: a face that draws nothing.
            out = {mesh.faces.empty() ? int16_t(0) : mesh.faces.back().attribute, 1, 1, 1};
        }
    }
    return file;
}

Bytes encode(const MeshFile& file) {
    Bytes out;
    // Two counts, six words a vertex and four a face: a rotor of 331 vertices and 626 faces takes
    // 4 + 3972 + 5008 = 8984 bytes.
    out.reserve(4 + 12 * file.vertices.size() + 8 * file.faces.size());
    auto put = [&out](int16_t v) {
        // Low byte first: -2 is written as FE FF. The unsigned cast keeps the sign out of the
        // shift.
        out.push_back(uint8_t(uint16_t(v) & 0xFF));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    };
    put(int16_t(file.vertices.size()));
    put(int16_t(file.faces.size()));
    for (const IntVertex& v : file.vertices)
        for (int16_t w : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) put(w);
    for (const IntFace& f : file.faces)
        for (int16_t w : {f.attribute, f.a, f.b, f.c}) put(w);
    return out;
}

bool decode(const Bytes& bytes, MeshFile& file) {
    auto get = [&bytes](size_t at) { return int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8))); };
    if (bytes.size() < 4) return false;
    const int v = get(0), f = get(2);
    // The size must match exactly, so trailing bytes are refused as well. This test is also what
    // keeps the unchecked reads below inside the buffer, and on failure the caller's file is left
    // untouched.
    if (v < 0 || f < 0 || bytes.size() != 4 + 12 * size_t(v) + 8 * size_t(f)) return false;
    file.vertices.resize(size_t(v));
    file.faces.resize(size_t(f));
    size_t at = 4;
    for (IntVertex& x : file.vertices) {
        x = {get(at), get(at + 2), get(at + 4), get(at + 6), get(at + 8), get(at + 10)};
        at += 12;
    }
    for (IntFace& x : file.faces) {
        x = {get(at), get(at + 2), get(at + 4), get(at + 6)};
        at += 8;
    }
    return true;
}

}  // namespace pack::mesh
