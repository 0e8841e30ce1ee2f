// app/show_length.h — how long the show runs (show time, with music), for progress bars.
#pragma once

#include <cstdint>

namespace app {

inline constexpr uint32_t PartOneLengthMs = 210000;
inline constexpr uint32_t PartTwoLengthMs = 165000;

inline uint32_t expectedShowMs(bool partTwoOnly) {
    return partTwoOnly ? PartTwoLengthMs : PartOneLengthMs + PartTwoLengthMs;
}

}  // namespace app
