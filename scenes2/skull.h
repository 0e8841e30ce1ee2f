// scenes2/skull.h — Skull: an environment-mapped skull flies a recorded path of 1200 frames over
// black. Its reflection texture ("1.fgd") gains one corner picture before each of playbacks 2..5;
// then the screen flashes white, the last frame is redrawn with "white2.fgd" and a sixth playback
// finishes the path. Starts at music order 18, ends at order 26 (with sound); silent runs follow the
// frame targets alone.
#pragma once

#include <array>
#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "gfx/picture.h"

namespace scenes2 {

inline constexpr int16_t SkullPathCapacity = 1300;  // placements allocated; 1200 are recorded
inline constexpr int16_t SkullPathFrames = 1200;

// One playback: it runs until the path reaches entry `frameTarget` - 1 or the music reaches
// `musicOrderLimit`.
struct SkullPlayback {
    int16_t frameTarget;
    int16_t musicOrderLimit;
};
inline constexpr std::array<SkullPlayback, 6> SkullPlaybacks{{
    {200, 22}, {300, 23}, {500, 24}, {600, 24}, {800, 25}, {1200, 26}}};

// The eleven flight segments from the start placement (centre 160, 350, angles 160, 128, distance
// 30720), entries 0..1199; the mesh is left at entry 1199.
void recordSkullPath(engine3d::TexturedMesh& skull, engine3d::PlacementPath path);

// Pastes `corner` into the 256-wide `texture` with its top-left at (x, y), clipped to the 320 x 200
// window like every picture draw (rows 200..255 of the texture are never reached); the DrawTarget
// is the FrameBuffer again afterwards.
void pasteCorner(gfx::Picture& texture, const gfx::Picture& corner, int16_t x, int16_t y);

// The player the scene runs its playbacks with (engine3d::playEnvMappedPath in the show).
using SkullPlayer = int16_t (*)(int16_t frames, int16_t musicOrderLimit, engine3d::TexturedMesh& mesh,
                                const gfx::Picture* texture, engine3d::PlacementPath path,
                                const uint8_t* background);

// The scene; returns 0. It loads and frees everything it uses.
int16_t skullScene();
int16_t skullScene(SkullPlayer player);

}  // namespace scenes2
