// gfx/gfx_vars.h — the graphics core's program-wide variables (one copy per running program).
#pragma once

#include <array>
#include <cstdint>

#include "gfx/picture.h"

namespace gfx {

// One row of the shared span table: left and right column (empty: left 320, right 0 for the flat
// filler; each filler resets the rows it uses in its own way).
struct EdgeSpan {
    int16_t left = 320;
    int16_t right = 0;
};

inline constexpr int ShadeRows = 128;
inline constexpr int ShadeTableBytes = 65535;

struct GfxVars {
    Picture FrameBuffer;           // the 320 x 200 off-screen picture frames are composed in
    uint8_t* DrawTarget = nullptr;  // a block start or video memory; rows 320 bytes apart
    uint16_t currentColour = 0;    // low byte: fill colour; whole value: shade level of the textured fillers
    std::array<EdgeSpan, 200> EdgeTable{};
    int16_t penRow = 0, penColumn = 0;  // where the flat filler's last edge ended
    uint8_t* ShadeTable = nullptr;      // 128 rows x 256 colours, or none
};

}  // namespace gfx
