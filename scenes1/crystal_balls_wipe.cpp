// The crystal balls' closing column wipe.
#include "scenes1/crystal_balls_wipe.h"

#include <cstdint>

#include "gfx/framebuffer.h"
#include "show/program.h"

namespace scenes1 {
namespace {

inline constexpr int BandWidth = 14;
inline constexpr uint8_t DarkenStep = 4;

}  // namespace

void columnWipe() {
    gfx::setDrawTargetScreen();
    uint8_t* screen = show::program().DrawTarget;
    // Column x is darkened on the 14 steps from c = x - 14 to x - 1, losing at most 56 indices,
    // and goes black at c = x. Starting below 0 gives column 0 its full fade.
    for (int c = -15; c < gfx::ScreenWidth + BandWidth + 1; ++c) {
        // A negative odd c leaves remainder -1, so the test is against 0.
        if (c % 2 != 0) gfx::waitRetrace();
        if (c >= 0 && c < gfx::ScreenWidth) {
            for (int y = 0; y < gfx::ScreenHeight; ++y) screen[y * gfx::ScreenWidth + c] = 0;
        }
        for (int d = c + 1; d <= c + BandWidth; ++d) {
            if (d < 0 || d >= gfx::ScreenWidth) continue;
            for (int y = 0; y < gfx::ScreenHeight; ++y) {
                uint8_t& pixel = screen[y * gfx::ScreenWidth + d];
                // Without the test, 3 - 4 would wrap to 255.
                pixel = pixel < DarkenStep ? 0 : static_cast<uint8_t>(pixel - DarkenStep);
            }
        }
    }
    gfx::setDrawTarget(show::program().FrameBuffer.pixels);
}

}  // namespace scenes1
