// resources/resource_vars.h — the resource subsystem's program-wide variables.
#pragma once

#include <array>
#include <cstdint>

namespace resources {

struct SineTable {
    std::array<int16_t, 512> sine{};    // 256 * sin(2 pi i / 512), truncated; 256 = 1.0
    std::array<int16_t, 512> cosine{};
};

struct ResourceVars {
    int32_t resourceTotal = 0;  // file offset of the sound data: the sum of the size table
    SineTable sineTable;
};

}  // namespace resources
