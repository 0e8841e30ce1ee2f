// show/random.h — the show's random generator: one 32-bit state in the program record, 1 when the
// program starts and never reseeded, shared by every scene that draws from it in show order.
#pragma once

#include <cstdint>

#include "show/program.h"

namespace show {

// state := state x 22695477 + 1 (mod 2^32); returns bits 16..30 of the new state (0..32767).
inline int16_t nextRandom(uint32_t& state) {
    state = state * 22695477u + 1u;
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

inline int16_t showRandom() { return nextRandom(program().randomState); }

}  // namespace show
