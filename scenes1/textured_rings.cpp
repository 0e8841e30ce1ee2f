// Textured rings: the set-up before the helicopter, the 30 Hz tunnel flight after it.
#include "scenes1/textured_rings.h"

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/textured_rings_tunnel.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"
#include "show/timer.h"

namespace scenes1 {
namespace {

constexpr int16_t TextureIndex = 22;
constexpr int16_t ShadeTableIndex = 23;
constexpr uint16_t TunnelRateHz = 30;
constexpr uint32_t TunnelTicks = 1550;
constexpr uint8_t EndOrder = 28;
constexpr int16_t FadeInSteps = 10;
constexpr int16_t FadeOutSteps = 5;

void setUpRings(TexturedRingsState& state) {
    if (gfx::loadPicture(state.texture, "textu3.fgd", TextureIndex) != 0) show::fatalError(show::MsgFilesCorrupted);
    gfx::loadShadeTable("textu2.pal", ShadeTableIndex);
    fillGrowthTable(state.growth);
    startRings(state);
}

// The ring centres swing wider after 400 and again after 800 ticks.
void widenSwing(TexturedRingsState& state, uint16_t t) {
    if (t > 800) {
        state.swingShift = 2;
    } else if (t > 400) {
        state.swingShift = 3;
    }
}

void flyTunnel(TexturedRingsState& state, const gfx::Picture& turned) {
    show::ProgramVars& p = show::program();
    p.sceneStartTick = p.TickCounter.load();
    const uint32_t start = p.sceneStartTick;
    ClearingBox box;          // the whole screen until a shaded joint sets it
    int32_t lastT = -1;       // so the first frame is made at t = 0
    while (!show::musicReached(EndOrder)) {
        const uint32_t elapsed = p.TickCounter.load() - start;
        const uint16_t t = static_cast<uint16_t>(elapsed);
        if (int32_t(t) == lastT) {
            show::machine().idle();  // a frame only when the counter has moved
            continue;
        }
        if (elapsed > TunnelTicks) break;
        lastT = t;
        widenSwing(state, t);
        moveRings(state);  // by one step per frame, however many ticks passed
        drawTunnel(state, turned, box);
        gfx::presentFrame(p.FrameBuffer.pixels);
        // The joints cover the rest of the next frame again.
        clearBehindTunnel(box);
    }
}

void runRings(TexturedRingsState& state) {
    show::ProgramVars& p = show::program();
    if (!state.texture.pixels) show::fatalError(show::MsgInternalError);  // the set-up never ran
    gfx::Picture turned;
    if (!gfx::allocPicture(turned, 256, 256)) show::fatalError(show::MsgCantAllocMemory);
    // The texture turned by half a turn, for the nearer half of the rings.
    for (uint32_t i = 0; i < 65536; ++i) turned.pixels[i] = state.texture.pixels[65535 - i];

    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    gfx::fadeFromWhite(state.texture.palette, FadeInSteps);  // a white flash over the black screen
    gfx::setPalette(state.texture.palette);

    show::stopTimer();
    show::startTimer(TunnelRateHz);
    flyTunnel(state, turned);
    show::stopTimer();
    show::startTimer(60);
    show::waitForMusicOrder(EndOrder);

    gfx::fadeToWhite(state.texture.palette, FadeOutSteps);
    gfx::freePicture(turned);
    gfx::freeShadeTable();
    gfx::freePicture(state.texture);
}

}  // namespace

void texturedRings(int16_t setUp) {
    TexturedRingsState& state = show::program().texturedRings;
    if (setUp != 0) {
        setUpRings(state);
    } else {
        runRings(state);
    }
}

}  // namespace scenes1
