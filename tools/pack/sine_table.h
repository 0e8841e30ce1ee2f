// "sincos.tbl": 512 sines then 512 cosines, little-endian signed 16-bit, 256 = 1.0, 512 steps
// per turn, each 256 x sin (or cos) of 2 pi i / 512 truncated toward zero. The same 2048 bytes
// in both packs (part one index 2, part two index 30).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/pack/registry.h"

namespace pack {

// sine[i] for i = 0 .. 511 (cosine[i] is sine[(i + 128) & 511]).
const std::array<int16_t, 512>& sineValues();
Bytes makeSineTable();

}  // namespace pack
