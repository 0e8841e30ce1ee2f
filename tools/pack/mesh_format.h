// Mesh files (".gop") as the packs store them: vertexCount, faceCount (signed 16-bit), then per
// vertex x, y, z, nx, ny, nz and per face attribute, va, vb, vc, all little-endian signed 16-bit.
// The file is exactly 4 + 12 x vertexCount + 8 x faceCount bytes. Vertex 0 is the placeholder
// (0, 0, 0); faces use vertices 1 .. vertexCount-1. A face is seen from the side where its
// corners run counter-clockwise, i.e. (vb - va) x (vc - va) points at the viewer in file
// coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/pack/registry.h"

namespace pack {

struct MeshVertex {
    int16_t x = 0, y = 0, z = 0;
    int16_t nx = 0, ny = 0, nz = 0;
};

struct MeshFace {
    int16_t attribute = 0;
    int16_t a = 0, b = 0, c = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // vertex 0 included
    std::vector<MeshFace> faces;
};

inline constexpr size_t meshFileSize(size_t vertices, size_t faces) { return 4 + 12 * vertices + 8 * faces; }

Bytes serializeMesh(const MeshData& mesh);
// nullopt when the bytes are shorter than their counts say.
std::optional<MeshData> parseMesh(std::span<const uint8_t> bytes);
// nullopt for a well-formed mesh file of exactly these bytes, else the first problem.
std::optional<std::string> checkMesh(std::span<const uint8_t> bytes);

// Vertex and face counts that make a file of exactly `size` bytes, as near as possible to
// `faces` per vertex ratio 2 (a closed surface): nullopt when none exists.
struct MeshCountsFit { int vertices = 0, faces = 0; };
std::optional<MeshCountsFit> countsForSize(size_t size);

// Brings a mesh to the given counts without changing what it draws: extra vertices repeat the
// position and normal of vertex 1 (the bounding box stays), extra faces have three equal indices.
// Throws when the mesh already has more.
void padMesh(MeshData& mesh, int vertices, int faces);

}  // namespace pack
