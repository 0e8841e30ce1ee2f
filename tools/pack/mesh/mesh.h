// The modelling kit's triangle mesh and the mesh-file writer.
//
// Coordinates are the mesh file's own (model units, right-handed): at the engine's angles 0 model x
// points down on the screen, y to the right and z towards the viewer (the loader negates x, after
// which x points up). Faces wind counter-clockwise seen from outside ((b - a) x (c - a) points
// outwards); the engine shows exactly those faces from outside. Normals are stored as the engine
// reads them: the loader negates positions' x but not normals', so the written normal is the
// outward normal of the loaded (x-negated) shape, scaled to about 253.
//
// Everything here uses doubles with + - * / and sqrt only (plus the kit's own sine), so the
// written bytes are the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/mesh/vec3.h"
#include "tools/pack/registry.h"

namespace pack::mesh {

struct Face {
    int a = 0, b = 0, c = 0;  // indices into Mesh::positions
    int16_t attribute = 0;    // base colour (low byte) of a Gouraud mesh
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // unit outward normals, one per position (filled by the builders)
    std::vector<Face> faces;

    int addVertex(Vec3 p, Vec3 n = {}) {
        positions.push_back(p);
        normals.push_back(n);
        return int(positions.size()) - 1;
    }
    void addFace(int a, int b, int c, int16_t attribute) { faces.push_back({a, b, c, attribute}); }
    // Appends another mesh (its indices shifted); returns the index of its first vertex.
    int append(const Mesh& other);
    void setAttribute(int16_t attribute) {
        for (Face& f : faces) f.attribute = attribute;
    }
};

// Area-weighted vertex normals from the faces (unit length; (0,0,0) for a vertex no face uses).
void computeNormals(Mesh& mesh);
// Reverses faces whose winding disagrees with the stored normals at their corners.
void orientByNormals(Mesh& mesh);

// Rigid motions and scaling: positions through the matrix rows (plus offset), normals through the
// same rotation. `m` must be a rotation times a positive scale per axis; normals are renormalised
// with the inverse-transpose so non-uniform scales stay correct.
struct Affine {
    Vec3 r0{1, 0, 0}, r1{0, 1, 0}, r2{0, 0, 1};
    Vec3 offset{};
    Vec3 apply(Vec3 p) const { return {dot(r0, p) + offset.x, dot(r1, p) + offset.y, dot(r2, p) + offset.z}; }
};
Affine rotationX(double turns);
Affine rotationY(double turns);
Affine rotationZ(double turns);
Affine scaling(Vec3 s);
Affine translation(Vec3 t);
Affine compose(const Affine& outer, const Affine& inner);  // outer after inner
Mesh transformed(const Mesh& mesh, const Affine& t);

// The file's integer form: positions rounded, normals in the engine's convention.
struct IntVertex {
    int16_t x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0;
};
struct IntFace {
    int16_t attribute = 0, a = 0, b = 0, c = 0;
};
struct MeshFile {
    std::vector<IntVertex> vertices;  // vertex 0 is the placeholder
    std::vector<IntFace> faces;
};

inline constexpr double NormalLength = 253.0;

// Brings a mesh to exactly vertexCount vertices and faceCount faces by repeating used vertices
// (position and normal) and adding degenerate faces; aborts when it already has more.
void pad(Mesh& mesh, int vertexCount, int faceCount, const char* name);

// Quantises a mesh to exactly vertexCount records (placeholder included) and faceCount faces.
// Missing vertices repeat used positions (with their normals), missing faces are degenerate
// (three equal indices). Aborts with a message when the mesh has more than fits.
MeshFile quantise(const Mesh& mesh, int vertexCount, int faceCount, const char* name);
Bytes encode(const MeshFile& file);
// Reads a mesh file back (tests, preview). Returns false on a malformed size.
bool decode(const Bytes& bytes, MeshFile& file);

}  // namespace pack::mesh
