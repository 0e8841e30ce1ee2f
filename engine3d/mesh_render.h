// engine3d/mesh_render.h — rendering a placed mesh into the DrawTarget: transform, visibility,
// depth sort (painter's order through the depth-sort buffer, no depth buffer) and drawing.
//
// Textured meshes: a face is drawn when it touches the screen and its screen winding is not
// negative (zero-area faces are drawn); its shadeLevel goes into currentColour; faces wholly on the
// screen go to the triangle filler, others to the clipped polygon filler. visibleFaceCount keeps the
// number of entries for redrawTexturedMesh.
//
// Gouraud meshes: lit per vertex (colour = baseColour + light, low byte drawn), culled strictly
// (zero-area faces dropped) unless gouraudTwoSided, faces closer than 50 dropped, translucent when
// gouraudBlendMode is non-zero (which also sets gouraudTwoSided), nothing drawn with -123.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

namespace engine3d {

inline constexpr int16_t RenderDraw = 1;             // transform, test, sort and draw
inline constexpr int16_t RenderTransformOnly = -10;  // vertices, bounding box and needsClipping only

inline constexpr int16_t GouraudBlendNoDraw = -123;

// Every face drawn needs a texture (a face without one ends the program with "Internal error").
// Entries that would run past the end of the depth-sort buffer end the program with
// "Internal error".
void renderTexturedMesh(TexturedMesh& mesh, int16_t mode);
// Draws the entries at the start position again (visibleFaceCount of them) without transforming,
// testing or sorting; the second argument is not used.
void redrawTexturedMesh(TexturedMesh& mesh, int16_t unused = 0);

void renderGouraudMesh(GouraudMesh& mesh);

}  // namespace engine3d
