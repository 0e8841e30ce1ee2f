// engine3d/transform.h — placing a mesh and transforming it to the screen.
//
// A vertex (x, y, z) is rotated by the two angles with the sine table (8.8) into X', Y', Z' in model
// units x 64, then projected: screenX = centreX + X' * 500 / D, screenY = centreY - Y' * 400 / D with
// D = Z' + distance. At angles 0 model y points right, model x up and model z towards the viewer.
// A vertex with D = 0 goes to screen (5000, 5000). The transform also leaves the screen bounding box
// (maxima one past the largest coordinate) and needsClipping = 1 when the box leaves 320 x 200.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

namespace engine3d {

// The sines and cosines of one placement and their products, all 32-bit.
struct Rotation {
    int32_t sa = 0, ca = 0, sb = 0, cb = 0;
    int32_t cacb = 0, sacb = 0, casb = 0, sasb = 0;
};

// Angles taken AND 511 (512 units per turn).
Rotation rotationFor(int16_t angleA, int16_t angleB);

// Keep the low 16 bits of centre and angles and the whole distance; nothing else happens.
void placeTexturedMesh(TexturedMesh& mesh, int32_t centreX, int32_t centreY, int32_t angleA, int32_t angleB,
                       int32_t distance);
void placeGouraudMesh(GouraudMesh& mesh, int32_t centreX, int32_t centreY, int32_t angleA, int32_t angleB,
                      int32_t distance);

// Vertices 1 .. vertexCount-1: depth, screen position; then the bounding box and needsClipping.
void transformTexturedMesh(TexturedMesh& mesh);
void transformGouraudMesh(GouraudMesh& mesh);

}  // namespace engine3d
