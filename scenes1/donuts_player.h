// scenes1/donuts_player.h — the two-object player of the donuts: every frame the rings are rendered
// over the backdrop, a window of that rendering becomes the cube's texture, and the cube is rendered
// over the background and presented. The entry shown is the one due by the ticks since the start
// (a slow machine skips entries); the last entry is always drawn.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"

namespace scenes1 {

// The rings' window that becomes the cube texture: 132 columns from 96 and 129 rows up from row 163,
// stored upside down (texture row t = FrameBuffer row 163 - t, columns 0-131).
inline constexpr int16_t CubeWindowLeft = 96;
inline constexpr int16_t CubeWindowBottom = 163;
inline constexpr int16_t CubeWindowWidth = 132;
inline constexpr int16_t CubeWindowRows = 129;

// Copies the window of the FrameBuffer into `texture` (rows 256 bytes apart).
void copyCubeWindow(uint8_t* texture, const uint8_t* frame);

// Plays `frames` entries of both paths; with sound, the music reaching `musicOrder` ends it at once.
// `background` (64000 pixels) is required; `cubeTexture` is the pixel block the cube's faces use.
// Returns the number of frames drawn.
int16_t playRingsOnCube(int16_t frames, uint8_t musicOrder, engine3d::GouraudMesh& rings,
                        engine3d::PlacementPath ringsPath, const uint8_t* background, engine3d::TexturedMesh& cube,
                        int16_t cubeMode, engine3d::PlacementPath cubePath, const uint8_t* backdrop,
                        uint8_t* cubeTexture);

}  // namespace scenes1
