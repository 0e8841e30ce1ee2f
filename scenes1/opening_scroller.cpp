#include "scenes1/opening_scroller.h"

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "show/fatal.h"
#include "show/program.h"
#include "sound/sound_kit.h"

namespace scenes1 {
namespace {

constexpr int StripCount = 4;
constexpr int StripStride = 1024;  // bytes per strip row, whatever the picture record says
constexpr int StripRows = 50;
constexpr int16_t FirstStep = -320;
constexpr int16_t LastStep = 1023;
constexpr int16_t MusicStep = 50;

struct Strip {
    const char* name;
    int16_t index;
};
constexpr Strip Strips[StripCount] = {{"a1.fgd", 3}, {"a2.fgd", 4}, {"a3.fgd", 5}, {"a4.fgd", 6}};

}  // namespace

ScrollSpan scrollSpan(int16_t step, int16_t remaining) {
    if (step < 0) return {static_cast<int16_t>(-step), 0, static_cast<int16_t>(step + 320)};
    if (step <= 704) return {0, step, 320};
    return {0, step, remaining};
}

void openingScroller() {
    show::ProgramVars& p = show::program();
    gfx::Picture strips[StripCount];
    for (int s = 0; s < StripCount; ++s) {
        if (gfx::loadPicture(strips[s], Strips[s].name, Strips[s].index) != 0) show::fatalError(show::MsgFilesCorrupted);
    }
    // The four strips carry one palette; the first one's is used.
    gfx::setPalette(strips[0].palette);

    // The draw target is the frame buffer: the screen keeps the black of the fresh mode.
    gfx::clearTarget(0);
    uint8_t* screen = gfx::screenMemory();
    int16_t remaining = 1344;  // equals 1024 - step during each step
    for (int16_t step = FirstStep; step <= LastStep; ++step) {
        if (step == MusicStep && p.soundActive) sound::startMusic();
        const ScrollSpan span = scrollSpan(step, remaining);
        // Paced by the display: one step every second refresh.
        gfx::waitRetrace();
        gfx::waitRetrace();
        for (int y = 0; y < 200; ++y) {
            const uint8_t* source = strips[y / StripRows].pixels + (y % StripRows) * StripStride + span.source;
            gfx::copyBytes(screen + y * 320 + span.destination, source, static_cast<uint16_t>(span.count));
        }
        show::machine().sceneLog().notePresent();
        --remaining;
    }
    for (gfx::Picture& strip : strips) gfx::freePicture(strip);
}

}  // namespace scenes1
