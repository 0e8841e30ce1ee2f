/*
 * Converts between mesh data in memory and the bytes of a mesh file, and fits meshes to a wanted
 * file size. Reading and writing go through one pair of little-endian helpers, so the field order
 * in serializeMesh and parseMesh has to stay the same. checkMesh reads the counts first, compares
 * them with the real size, and then parses to look at the contents. countsForSize picks counts for
 * a size, and padMesh fills a mesh up to given counts.
 */
#include "tools/pack/mesh_format.h"

#include <stdexcept>

namespace pack {
namespace {

void put16(Bytes& out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

// Does no bounds check, so callers compare the length with the counts before reading.
int16_t get16(std::span<const uint8_t> b, size_t at) { return int16_t(uint16_t(b[at] | (b[at + 1] << 8))); }

}  // namespace

Bytes serializeMesh(const MeshData& mesh) {
    // The counts are stored as signed 16-bit, so 32768 would read back as negative and parseMesh
    // would refuse it.
    if (mesh.vertices.size() > 32767 || mesh.faces.size() > 32767) throw std::length_error("mesh too large");
    Bytes out;
    out.reserve(meshFileSize(mesh.vertices.size(), mesh.faces.size()));
    put16(out, int16_t(mesh.vertices.size()));
    put16(out, int16_t(mesh.faces.size()));
    for (const MeshVertex& v : mesh.vertices)
        for (int16_t w : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) put16(out, w);
    for (const MeshFace& f : mesh.faces)
        for (int16_t w : {f.attribute, f.a, f.b, f.c}) put16(out, w);
    return out;
}

std::optional<MeshData> parseMesh(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const int vertices = get16(bytes, 0), faces = get16(bytes, 2);
    // Surplus bytes at the end are accepted here; checkMesh insists on the exact size.
    if (vertices < 0 || faces < 0 || bytes.size() < meshFileSize(size_t(vertices), size_t(faces))) return std::nullopt;
    MeshData mesh;
    size_t at = 4;
    for (int i = 0; i < vertices; ++i, at += 12)
        mesh.vertices.push_back({get16(bytes, at), get16(bytes, at + 2), get16(bytes, at + 4), get16(bytes, at + 6),
                                 get16(bytes, at + 8), get16(bytes, at + 10)});
    for (int i = 0; i < faces; ++i, at += 8)
        mesh.faces.push_back({get16(bytes, at), get16(bytes, at + 2), get16(bytes, at + 4), get16(bytes, at + 6)});
    return mesh;
}

std::optional<std::string> checkMesh(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return "shorter than the two counts";
    const int vertices = get16(bytes, 0), faces = get16(bytes, 2);
    if (vertices < 1 || faces < 0) return "counts " + std::to_string(vertices) + ", " + std::to_string(faces) + " are not valid";
    const size_t expected = meshFileSize(size_t(vertices), size_t(faces));
    if (expected != bytes.size())
        return "counts " + std::to_string(vertices) + " vertices, " + std::to_string(faces) + " faces need " +
               std::to_string(expected) + " bytes, the resource has " + std::to_string(bytes.size());
    // The dereference cannot fail: the counts are non-negative and the size has just been matched.
    const MeshData mesh = *parseMesh(bytes);
    const MeshVertex& v0 = mesh.vertices[0];
    if (v0.x != 0 || v0.y != 0 || v0.z != 0) return "vertex 0 is not at (0, 0, 0)";
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (int16_t i : {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c})
            if (i < 1 || i >= vertices)
                return "face " + std::to_string(f) + " uses vertex " + std::to_string(i) + " (1.." +
                       std::to_string(vertices - 1) + " allowed)";
    return std::nullopt;
}

std::optional<MeshCountsFit> countsForSize(size_t size) {
    if (size < 4 + 12 || (size - 4) % 4 != 0) return std::nullopt;
    const int64_t budget = int64_t(size) - 4;  // 12v + 8f
    // Near f = 2v: 28v = budget. 12v + 8f = budget needs 3v + 2f = budget / 4, so v's parity is
    // that of budget / 4.
    int64_t v = budget / 28;
    if (v < 2) v = 2;
    // Searches outwards from the ideal, fewer vertices first. Size 10788 leaves 10784 and v = 385;
    // the rest, 6164, does not divide by 8, so 384 is tried, and 6176 / 8 gives 772 faces.
    for (int64_t d = 0; d < 64; ++d) {
        for (int64_t cand : {v - d, v + d}) {
            if (cand < 2) continue;
            const int64_t rest = budget - 12 * cand;
            if (rest >= 8 && rest % 8 == 0 && cand <= 32767 && rest / 8 <= 32767)
                return MeshCountsFit{int(cand), int(rest / 8)};
        }
    }
    return std::nullopt;
}

void padMesh(MeshData& mesh, int vertices, int faces) {
    if (int(mesh.vertices.size()) > vertices || int(mesh.faces.size()) > faces)
        throw std::length_error("mesh has more vertices or faces than its counts allow");
    if (mesh.vertices.empty()) mesh.vertices.push_back({});
    const MeshVertex filler = mesh.vertices.size() > 1 ? mesh.vertices[1] : MeshVertex{};
    while (int(mesh.vertices.size()) < vertices) mesh.vertices.push_back(filler);
    // Three equal corners enclose no area. Index 1 keeps filler faces off the placeholder, which
    // checkMesh rejects as a corner.
    const int16_t anchor = vertices > 1 ? 1 : 0;
    const int16_t attribute = mesh.faces.empty() ? 0 : mesh.faces.back().attribute;
    while (int(mesh.faces.size()) < faces) mesh.faces.push_back({attribute, anchor, anchor, anchor});
}

}  // namespace pack
