// scenes2/face_warp_credits_grid.h — the face warp's deformable 10 x 10 lattice: warp frames read
// from the pack, the linear morph between two grids, and the face drawn through a grid.
//
// A grid point is a screen position (y, x). grid[i][j] is column i (x, 0..9) of row j (y, 0..9).
// A warp frame is 100 points stored row by row (j outer, i inner), each y then x as little-endian
// signed 16-bit values; frame f starts 400 f bytes into the warp-frame resource. The face texture
// is the face picture's block with 256-byte rows (rows 200..249 background colour 254); the drawn
// cells are columns 0..5 of rows 0..8, each always showing the same texture rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gfx/picture.h"

namespace scenes2 {

struct WarpPoint {
    int16_t y = 0, x = 0;
    bool operator==(const WarpPoint&) const = default;
};
inline constexpr int WarpSize = 10;
using WarpGrid = std::array<std::array<WarpPoint, WarpSize>, WarpSize>;  // [column i][row j]
static_assert(sizeof(WarpGrid) == 400);

inline constexpr int16_t WarpFrameIndex = 20;  // "OOPSUCKS.WAR"
inline constexpr int WarpFrameCount = 19;
inline constexpr uint16_t WarpFrameBytes = 400;

// The undistorted lattice: y = 199 j / 9, x = 319 i / 9.
WarpGrid baseLattice();

// Reads warp frame `frame` into `grid` (every point). The name takes no part in opening. A
// resource that cannot be opened, or that ends inside the frame, ends the program with "The files
// are corrupted".
void readWarpFrame(WarpGrid& grid, std::string_view name, int16_t frame);

// Columns 0..7 of every row of `result` := source + (target - source) t / n, in 16-bit arithmetic
// with the division truncating toward zero; columns 8 and 9 are not written. t > n gives the target.
void morphGrid(const WarpGrid& source, const WarpGrid& target, WarpGrid& result, int16_t t, int16_t n);

// Draws, unshaded, every cell of `grid` whose four corners differ from those of `drawn`, stretching
// the cell's texture rectangle onto them; then `drawn` := `grid` and the FrameBuffer is presented.
// Cells left alone keep the pixels they have.
void drawWarp(const gfx::Picture& texture, WarpGrid& drawn, const WarpGrid& grid);

}  // namespace scenes2
