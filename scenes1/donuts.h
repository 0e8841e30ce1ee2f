// scenes1/donuts.h — Donuts: two linked rings rise through the picture the marble left on the
// screen; then they spin in the middle of a shrunken copy of that picture while a cube carries
// their live image across the screen (see donuts_player.h). Ends with the whole palette faded to
// white. Takes `picture` (the marble's last frame and palette; read only); the FrameBuffer holds the
// same frame and is the DrawTarget, the depth-sort buffer and the texture edge table are allocated.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

inline constexpr int16_t RisingRingsFrames = 350;
inline constexpr int16_t RingsAndCubeFrames = 670;
inline constexpr uint8_t RisingRingsMusicOrder = 10;
inline constexpr uint8_t RingsAndCubeMusicOrder = 12;
inline constexpr int16_t DonutsWhiteFadeSteps = 10;

inline constexpr uint16_t ShrunkSize = 136;  // the shrunk copy is 136 x 136
inline constexpr int16_t ShrunkLeft = 95, ShrunkTop = 32;  // where it lies on the backdrop

void donutsScene(const gfx::Picture& picture);

// Nearest-pixel reduction of a 320 x 200 frame to 136 x 136 with 8.8 steps: destination (x, y)
// takes source column (301 + 602 x) >> 8 and row (188 + 376 y) >> 8.
void shrinkFrame(uint8_t* shrunk, const uint8_t* frame);

}  // namespace scenes1
