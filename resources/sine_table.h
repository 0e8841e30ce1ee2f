// resources/sine_table.h — the fixed-point sine table (512 steps per turn, 256 = 1.0) loaded from
// "sincos.tbl" (512 sines then 512 cosines, little-endian int16), and the integer square root.
#pragma once

#include <cstdint>

namespace resources {

// Fills program().sineTable; ends the program with "The files are corrupted" when it cannot.
void loadSineTable();

// Two Newton steps from a fixed first guess: close to the root for about 1000..100000, coarse
// elsewhere (0 gives 8). Every step is cut to 16 bits.
uint16_t intSqrt(int32_t value);

// Where the sine table lives in each program's size table.
inline constexpr int16_t SineTableIndexPartOne = 2;
inline constexpr int16_t SineTableIndexPartTwo = 30;

}  // namespace resources
