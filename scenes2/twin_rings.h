// scenes2/twin_rings.h — Twin rings: two environment-mapped rings from "rosco3.gop" tumble on black.
// The large ring turns alone first; then a small ring joins it and every frame is first rendered
// into the large ring's gold texture (256-byte rows), so the large ring reflects it, and then drawn
// again on the screen where it was drawn into the texture. One path entry per tick at 60 Hz; with
// sound the scene ends at music order 37. It leaves a black screen and black colours.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "gfx/picture.h"

namespace scenes2 {

// The whole scene (needs a depth-sort buffer of at least two rings' faces); returns 0.
int16_t twinRingsScene();

inline constexpr int16_t TwinRingPathEntries = 1200;

// The rings' paths as the scene records them into blocks of TwinRingPathEntries placements, each
// from the mesh's placement at the scene's start (the large ring at 160, 100; the small one at
// 128, 300 in the texture's rows). The large ring tumbles in the middle for entries 0 .. 999, then
// sinks by 200 rows out of the picture (1000 .. 1099); the small ring rises from below into the
// texture's rows, tumbles, rises out of them and stays there (0 .. 1149).
void recordLargeRingPath(engine3d::TexturedMesh& large, engine3d::PlacementPath path);
void recordSmallRingPath(engine3d::TexturedMesh& small, engine3d::PlacementPath path);

// The two-ring player: frames 0 .. frames-1, the frame due by the ticks since it began. Each frame
// restores the top 200 rows of `largeTexture` from `plainTop` (256 x 200), renders the small ring
// into it, renders the large ring with it into the FrameBuffer and redraws the small ring over it.
// Ends at the last frame or, while the sound is on, when the music reaches `musicOrderLimit`.
// `largePath` and `smallPath` point at the entries of frame 0. Returns the number of frames drawn.
int16_t playTwinRings(int16_t frames, int16_t musicOrderLimit, engine3d::TexturedMesh& large,
                      const engine3d::Placement* largePath, gfx::Picture& largeTexture,
                      engine3d::TexturedMesh& small, const engine3d::Placement* smallPath,
                      const gfx::Picture& smallTexture, const gfx::Picture& plainTop);

}  // namespace scenes2
