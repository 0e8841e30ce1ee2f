// engine3d/mesh.h — the two triangle-mesh kinds and their loaders.
//
// Both read the same mesh file (".gop"): vertexCount and faceCount (little-endian int16), then per
// vertex x, y, z, nx, ny, nz (int16), then per face attribute, va, vb, vc (int16). Vertex 0 is a
// placeholder that faces never use and the renderers never transform. The loaders negate x,
// keep the normal as read, and give each face four index entries va, vb, vc, va.
//
// Placement (centre, distance, angles in 1/512 turn) and the last transform's screen bounding box
// live in the record; see transform.h. Every failure ends the program through fatalError.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine3d/engine3d_vars.h"
#include "gfx/picture.h"

namespace engine3d {

struct TexturedVertex {
    int32_t x = 0, y = 0, z = 0;  // model position; x is the negated file x
    int32_t depth = 0;            // rotated depth of the last transform
    int16_t screenY = 0, screenX = 0;
    int16_t nx = 0, ny = 0, nz = 0;  // the file's normal (unit normal x about 253), not negated
};

inline constexpr int TexCoordSlots = 5;

struct TexturedFace {
    int16_t firstIndex = 0;  // 4 x the face number
    int16_t indexCount = 4;  // va, vb, vc and va again
    int16_t shadeLevel = 0;  // copied into currentColour before the face is drawn; 0 = plain texels
    std::array<TexCoord, TexCoordSlots> texCoords{};  // slot k for index entry k
    const gfx::Picture* texture = nullptr;  // only its pixel block is used (256-byte pitch)
    uint8_t attribute = 0;  // low byte of the file's attribute
    uint8_t visible = 0;    // result of the last visibility test
};

struct TexturedMesh {
    TexturedVertex* vertices = nullptr;  // a memory block, entry i = file vertex i
    TexturedFace* faces = nullptr;       // a memory block
    int16_t* indexList = nullptr;        // a memory block, 4 entries per face
    int16_t centreY = 0, centreX = 0;
    int32_t distance = 0;
    int16_t angleA = 0, angleB = 0;
    int16_t vertexCount = 0, faceCount = 0;
    int16_t indexCapacity = 0, indexFill = 0;
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // maxima are one past the largest coordinate
    int16_t needsClipping = 0;
};

struct GouraudVertex {
    int16_t x = 0, y = 0, z = 0;  // x is the negated file x
    int32_t depth = 0;
    int16_t screenY = 0, screenX = 0;
    int16_t nx = 0, ny = 0, nz = 0;
    uint8_t light = 0;  // result of the last lit render
};

struct GouraudFace {
    int16_t firstIndex = 0;
    uint8_t indexCount = 4;
    uint8_t baseColour = 0;  // low byte of the file's attribute: first entry of the face's ramp
};

struct GouraudMesh {
    int32_t distance = 0;
    GouraudVertex* vertices = nullptr;
    GouraudFace* faces = nullptr;
    int16_t* indexList = nullptr;  // a memory block
    int16_t centreY = 0, centreX = 0;
    int16_t angleA = 0, angleB = 0;
    int16_t vertexCount = 0, faceCount = 0;
    int16_t indexCapacity = 0, indexFill = 0;
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int16_t needsClipping = 0;
};

// Record limits: each array lives in one block of at most 65535 (textured) or 65534 (Gouraud)
// bytes in the original record layout (26 and 32 bytes; 22 and 4 bytes).
inline constexpr int MaxTexturedVertices = 65535 / 26;  // 2520
inline constexpr int MaxTexturedFaces = 65535 / 32;     // 2047
inline constexpr int MaxGouraudVertices = 65534 / 22;   // 2978
inline constexpr int MaxGouraudFaces = 65534 / 4;       // 16383

// Fills the record from mesh resource `resourceIndex` (the name only accompanies the index).
// "The files are corrupted" when it cannot be opened; "Internal error" when the counts are beyond
// the record limits, a face refers to a vertex the file does not have, or the face section ends
// early; the out-of-memory message when an array cannot be allocated. A vertex section that ends
// early is not detected (missing bytes read as 0xFF).
void loadTexturedMesh(TexturedMesh& mesh, std::string_view fileName, int16_t resourceIndex);
void freeTexturedMesh(TexturedMesh& mesh);

void loadGouraudMesh(GouraudMesh& mesh, std::string_view fileName, int16_t resourceIndex);
void freeGouraudMesh(GouraudMesh& mesh);

}  // namespace engine3d
