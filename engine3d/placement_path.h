// engine3d/placement_path.h — precomputed mesh animation: a PlacementPath holds one Placement per
// frame, recorded by linear steps from the mesh's current placement; the players show the frame
// due by the elapsed timer ticks (a slow machine skips frames), render the mesh into the
// FrameBuffer, present it and erase the mesh for the next frame. While soundActive is set, the
// music reaching musicOrderLimit ends a player at once.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "gfx/picture.h"

namespace engine3d {

struct Placement {
    int16_t centreY = 0, centreX = 0;
    int32_t distance = 0;
    int16_t angleA = 0, angleB = 0;
};
static_assert(sizeof(Placement) == 12);

// The steps every mesh player shares (the engine's two and the scenes' own players):
// the mesh takes a path entry's placement;
template <typename Mesh>
void placeAt(Mesh& mesh, const Placement& p) {
    mesh.centreY = p.centreY;
    mesh.centreX = p.centreX;
    mesh.distance = p.distance;
    mesh.angleA = p.angleA;
    mesh.angleB = p.angleB;
}
// the FrameBuffer starts as the background (64000 pixels), or colour 0 without one;
void startFromBackground(const uint8_t* background);
// the FrameBuffer goes to the screen, then the mesh's box (clipped to the screen) is erased from it
// with the background, or colour 0, for the next frame.
void presentAndErase(const uint8_t* background, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY);

// A memory block of Placements, allocated by the scene (allocBlock, frames x 12 bytes).
using PlacementPath = Placement*;

// path[start + c] = current + c * delta / count for c = 0 .. count-1 (signed 32-bit products and
// quotients truncating toward zero, all but the distance cut to 16 bits); the mesh is left at the
// last entry, so the end point current + delta is never reached and consecutive segments repeat one
// placement at each seam. A path of none (a failed allocBlock) ends the program with the
// out-of-memory message; a count below 1 with "Internal error".
void recordTexturedMeshPath(int16_t count, int16_t start, PlacementPath path, TexturedMesh& mesh, int16_t dAngleA,
                            int16_t dAngleB, int16_t dCentreX, int16_t dCentreY, int32_t dDistance);
void recordGouraudMeshPath(int16_t count, int16_t start, PlacementPath path, GouraudMesh& mesh, int16_t dAngleA,
                           int16_t dAngleB, int16_t dCentreX, int16_t dCentreY, int32_t dDistance);

void freePath(PlacementPath path);

// Plays frames 0 .. frames-1 over the background (64000 pixels, or none for colour 0), applying the
// environment map before each frame drawn. Returns the frame reached: frames - 1 at the end of the
// path, otherwise the frame that was due when the music ended the loop. Fewer than one frame ends
// the program with "Internal error".
int16_t playEnvMappedPath(int16_t frames, int16_t musicOrderLimit, TexturedMesh& mesh, const gfx::Picture* texture,
                          PlacementPath path, const uint8_t* background);
int16_t playGouraudPath(int16_t frames, int16_t musicOrderLimit, GouraudMesh& mesh, PlacementPath path,
                        const uint8_t* background);

}  // namespace engine3d
