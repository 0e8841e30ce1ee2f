// engine3d/texture_coords.h — texture coordinates for a textured mesh: a fixed rectangle pasted on
// every side of a cube, or environment mapping, where each vertex's coordinates follow its normal
// rotated by the mesh's current angles so the texture slides over the surface like a reflection.
// Coordinates are (row, column) pairs in the faces' slots; textures are 256 x 256 with wrap-around.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "gfx/picture.h"

namespace engine3d {

// The mesh is taken as a cube of 12 triangles, faces 2s and 2s + 1 forming side s (the first and
// third corners of the even face being the first and second of the odd one). Texture columns
// left..right, rows top..bottom. Faces 0..11 (those the mesh has) get the texture; slot 4 is left.
void mapTextureOntoCube(TexturedMesh& mesh, const gfx::Picture* texture, int16_t left, int16_t top, int16_t right,
                        int16_t bottom);

// The two arc tables of the running program (arc-cosine for rows, arc-sine for columns), indexed
// by a rotated normal component c in -256..255 at c + 256. Built once per scene before applyEnvMap.
void buildEnvMapTables();
// The tables need no release; kept for the scenes that call it when they finish.
void releaseEnvMapTables();

// Sets every face's texture and its first four coordinate slots from the vertex normals and the
// mesh's current angles. Components beyond the tables' range (only normals longer than 256 reach
// them) use the nearest entry.
void applyEnvMap(TexturedMesh& mesh, const gfx::Picture* texture);

// The seam step of applyEnvMap on a face's slots 0..2: columns more than 127 apart (the face
// straddles the texture's 0/255 wrap) are pulled to 126 apart, pairs (0, 1), (2, 1), (2, 0) in this
// order. Slot 3 and the rows are left alone.
void adjustSeamColumns(TexCoord* slots);

}  // namespace engine3d
