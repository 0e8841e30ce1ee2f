// gfx/polygon_fill.h — the flat polygon filler: every edge of a closed point list (row first, then
// column; the last point repeats the first) is traced into the shared span table, then each row is
// filled from its leftmost to its rightmost crossing in the low byte of currentColour. Clipped to
// the 320 x 200 screen. A row whose span is a single column stays unfilled.
#pragma once

#include <cstdint>

namespace gfx {

struct FlatVertex {
    int16_t row = 0;
    int16_t column = 0;
};

void fillPolygon(int16_t count, const FlatVertex* vertices);

}  // namespace gfx
