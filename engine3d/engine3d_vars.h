// engine3d/engine3d_vars.h — the 3D engine's program-wide variables and switches (one copy per
// running program, all at their program-start values when the program begins).
//
// The small records here are the ones that live in those variables: the depth-sort entry, a row of
// the texture edge table, the scratch rows of the Gouraud and shaded-texture polygon fillers and
// the two environment-map arc tables.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace engine3d {

// One face to draw: its depth key (larger = farther) and its index in the mesh's face array.
struct DepthEntry {
    int16_t key = 0;
    int16_t faceIndex = 0;
};

// A texture coordinate as the textured fillers carry it: texel row, texel column (low 8 bits used).
struct TexCoord {
    int16_t row = 0;
    int16_t column = 0;
};

// One row of the texture edge table: the coordinate of the point that set the row's minX (left)
// and of the point that set its maxX (right).
struct TextureEdge {
    TexCoord left;
    TexCoord right;
};

// One row of the Gouraud polygon filler's colour table: colour at minX and at maxX.
struct EdgeColours {
    int16_t left = 0;
    int16_t right = 0;
};

// One row of the shaded-texture filler's attribute table: shade, column and row at each end.
struct EdgeAttributes {
    int16_t leftShade = 0, leftColumn = 0, leftRow = 0;
    int16_t rightShade = 0, rightColumn = 0, rightRow = 0;
};

inline constexpr int EdgeRows = 200;
inline constexpr int EnvMapEntries = 512;  // component values -256 .. 255 at position c + 256

struct EnvMapTables {
    std::array<int16_t, EnvMapEntries> arcCosine{};
    std::array<int16_t, EnvMapEntries> arcSine{};
};

struct Engine3dVars {
    // Gouraud mesh renderer switches.
    int16_t gouraudLighting = 0;
    int16_t gouraudLightScale = 0;
    int16_t gouraudTwoSided = 0;
    int16_t gouraudBlendMode = 0;

    // The depth-sort buffer shared by every render, and where renders write and sorts read.
    std::unique_ptr<DepthEntry[]> DepthSortBuffer;
    int32_t depthSortCapacity = 0;  // entries allocated (0: none)
    int32_t depthSortStart = 0;     // the start position, in entries from the buffer's beginning
    int16_t visibleFaceCount = 0;   // entries written by the last textured render

    // Render-to-texture: rows 256 bytes apart when set and the shade level is 0.
    int16_t pitch256Mode = 0;
    std::unique_ptr<TextureEdge[]> TextureEdgeTable;  // EdgeRows rows while allocated

    // Scratch rows of the clipped Gouraud and shaded-texture polygon fillers.
    std::array<EdgeColours, EdgeRows> EdgeColourTable{};
    std::array<EdgeAttributes, EdgeRows> EdgeAttributeTable{};

    EnvMapTables envMapTables;
};

}  // namespace engine3d
