// scenes1/opening_scroller.h — Opening scroller: four 1024 x 50 picture strips, stacked to fill the
// 200 rows, scroll together from right to left straight into video memory, one pixel every two
// display refreshes (1344 steps); the music starts at step 50 when the sound is on. The screen is
// left black.
#pragma once

#include <cstdint>

namespace scenes1 {

void openingScroller();

// The columns one scroll step copies: `count` bytes per row from strip column `source` to screen
// column `destination`. `remaining` is 1024 - step (the bytes left of the strip).
struct ScrollSpan {
    int16_t destination = 0;
    int16_t source = 0;
    int16_t count = 0;
};
ScrollSpan scrollSpan(int16_t step, int16_t remaining);

}  // namespace scenes1
