#include "scenes2/perspective_plane.h"

#include <cstdlib>
#include <optional>

#include "engine3d/fixed_math.h"
#include "engine3d/span_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int16_t PlaneTextureIndex = 28;
constexpr int16_t StartScale = 30;
constexpr int16_t StartOffset = 20000;
constexpr int16_t StartDistance = 500;
constexpr int16_t NearestDistance = 222;  // the approach stops below this distance
constexpr int16_t FarthestDistance = 1000;

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }

// Everything the four phases share. One record per run of the scene.
struct PlaneRun {
    gfx::Picture texture;
    int16_t angle = 0;
    int16_t scale = StartScale;
    int16_t uOffset = StartOffset;
    int16_t distance = StartDistance;
    uint32_t start = 0;  // phase 1 counts from the scene's start, phases 2 to 4 from phase 2's
    uint32_t e = 0;      // the phase clock as last read: ticks since `start`
    int16_t last = -1;   // distance (phase 1) or offset (phase 2) of the last frame drawn
    std::optional<uint32_t> drawnAt;  // TickCounter at the last frame drawn

    uint32_t now() const { return show::program().TickCounter.load(); }
    void readClock(uint32_t tick) { e = tick - start; }
    uint16_t e16() const { return static_cast<uint16_t>(e); }
    // The offset slides two texels (512 in 8.8) per tick of the phase-2 clock, wrapping seamlessly.
    int16_t slidOffset() const { return cut16(int32_t(e16()) * 512 + StartOffset); }

    void draw(uint32_t tick) {
        show::ProgramVars& p = show::program();
        drawPlane(texture.pixels, p.FrameBuffer.pixels, distance, scale, cut16(angle & 511), uOffset);
        drawnAt = tick;
    }
    bool drawnThisTick(uint32_t tick) const { return drawnAt && *drawnAt == tick; }
};

void idle() { show::machine().idle(); }

// Phase 1: the plane comes closer (the distance falls one unit a tick) while its palette rises to
// e / 300 of full brightness, a level that holds until the fade-out.
void approach(PlaneRun& run) {
    show::ProgramVars& p = show::program();
    while (!show::musicReached(1)) {
        const uint32_t tick = run.now();
        run.readClock(tick);
        run.distance = cut16(StartDistance - int32_t(run.e16()));
        if (run.distance < NearestDistance) break;
        if (run.distance == run.last) {
            idle();
            continue;
        }
        run.last = run.distance;
        run.draw(tick);
        if (run.e < 340) gfx::setPaletteLevel(run.texture.palette, cut16(int32_t(run.e16())), 300);
        gfx::presentFrame(p.FrameBuffer.pixels);
    }
}

// Phase 2: the plane slides sideways, up to tick 400 of its own clock.
void slide(PlaneRun& run) {
    show::ProgramVars& p = show::program();
    run.start = run.now();
    while (!show::musicReached(2)) {
        const uint32_t tick = run.now();
        run.readClock(tick);
        run.uOffset = run.slidOffset();
        if (run.e > 400) break;
        if (run.uOffset == run.last) {
            idle();
            continue;
        }
        run.last = run.uOffset;
        run.draw(tick);
        gfx::presentFrame(p.FrameBuffer.pixels);
    }
}

// Phase 3: sliding on, the plane turns one angle unit a frame, up to tick 800 of phase 2's clock.
void slideAndTurn(PlaneRun& run) {
    show::ProgramVars& p = show::program();
    while (!show::musicReached(3)) {
        const uint32_t tick = run.now();
        if (run.drawnThisTick(tick)) {
            idle();
            continue;
        }
        run.angle = cut16(run.angle - 1);
        run.readClock(tick);
        run.uOffset = run.slidOffset();
        if (run.e > 800) break;
        run.draw(tick);
        gfx::presentFrame(p.FrameBuffer.pixels);
    }
}

// Phase 4: turning and sliding on, the scale pulses between 30 and 76 every 128 ticks while the
// palette fades from the level `fadeEnd - e` (of 350) towards black, up to tick 1200.
void pulseAndFade(PlaneRun& run) {
    show::ProgramVars& p = show::program();
    const int16_t fadeEnd = cut16(int32_t(run.e16()) + 450);
    std::optional<int16_t> firstOffset;
    while (!show::musicReached(4)) {
        const uint32_t tick = run.now();
        if (run.drawnThisTick(tick)) {
            idle();
            continue;
        }
        run.angle = cut16(run.angle - 1);
        run.readClock(tick);
        run.uOffset = run.slidOffset();
        if (!firstOffset) firstOffset = run.uOffset;
        run.scale = pulseScale(cut16(run.uOffset - *firstOffset));
        if (run.e > 1200) break;
        gfx::setPaletteLevel(run.texture.palette, cut16(int32_t(fadeEnd) - run.e16()), 350);
        run.draw(tick);
        gfx::presentFrame(p.FrameBuffer.pixels);
    }
}

}  // namespace

void drawPlane(const uint8_t* texture, uint8_t* destination, int16_t distance, int16_t scale, int16_t angle,
               int16_t uOffset) {
    const resources::SineTable& table = show::program().sineTable;
    const int32_t d = distance > FarthestDistance ? FarthestDistance : distance;
    const int32_t ca = table.cosine[size_t(angle & 511)];
    const int32_t sa = table.sine[size_t(angle & 511)];
    const int32_t s = scale;
    // Steps along a row and from one row start to the next, before the perspective division.
    const int16_t stepX = cut16((ca * s) >> 7);
    const int16_t stepY = cut16((sa * s) >> 7);
    // 32-bit products that wrap as the registers did: with a damaged table and the pulse's scale
    // they pass 2^31.
    const int16_t rowX = cut16(engine3d::mul32(-sa * s, 20) >> 11);
    const int16_t rowY = cut16(engine3d::mul32(ca * s, 20) >> 11);
    int16_t x0 = cut16(-96 * int32_t(stepX) - 100 * int32_t(rowX));
    int16_t y0 = cut16(-96 * int32_t(stepY) - 100 * int32_t(rowY));

    for (int y = 0; y < 200; ++y) {
        const int32_t r = 200 - y;
        uint16_t u, v;
        int16_t du, dv;
        if (r == d) {
            // The division would be by zero: this row keeps the plain steps.
            u = uint16_t(x0);
            v = uint16_t(y0);
            du = stepX;
            dv = stepY;
        } else {
            // The vertical direction is scaled twice as strongly as the horizontal one.
            const int32_t q = d - r;
            du = cut16(int32_t(stepX) * 256 / q);
            dv = cut16(int32_t(stepY) * 512 / q);
            u = uint16_t(uOffset + (int32_t(x0) * 256 / q));
            v = uint16_t(int32_t(y0) * 512 / q);
        }
        x0 = cut16(x0 + rowX);
        y0 = cut16(y0 + rowY);
        // Step first, then fetch: pixel x reads the texel at the coordinates after x + 1 steps; both
        // wrap at 256 texels, as the tiling picture does.
        engine3d::detail::TexSpan span;
        span.rowAcc = uint16_t(v + dv);
        span.colAcc = uint16_t(u + du);
        span.rowStep = dv;
        span.colStep = du;
        engine3d::detail::fillTexturedSpan(destination + y * 320, 320, texture, span);
    }
}

int16_t pulseScale(int16_t travelled) {
    // The negative half of each 128-tick cycle reads the falling quarter below zero; the shift
    // rounds the negative sines down before the magnitude is taken.
    const int16_t sine = show::program().sineTable.sine[size_t((travelled >> 9) & 511)];
    return cut16(std::abs(sine >> 2) + 30);
}

void planeScene() {
    PlaneRun run;
    gfx::loadPicture(run.texture, "aragga4_.fgd", PlaneTextureIndex);
    gfx::setPaletteBlack();
    run.start = run.now();
    approach(run);
    slide(run);
    slideAndTurn(run);
    pulseAndFade(run);
    gfx::freePicture(run.texture);
}

}  // namespace scenes2
