#include "scenes1/vivid.h"

#include <memory>
#include <new>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "resources/exact_math.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

constexpr int ViewRecordRoom = 200;  // the block has room for 200 records; 100 are used
constexpr int16_t FadeInSteps = 40;
constexpr int16_t LastTime = 540;    // half ticks: 18 s
constexpr int16_t FadeOutSteps = 20;
constexpr uint8_t EndOrder = 8;
constexpr int16_t TextureCentre = 127;

// What the scene allocates; all of it is given back when the scene ends.
struct VividState {
    std::unique_ptr<ViewRecord[]> records;
    std::unique_ptr<DistanceTable> distances;
    gfx::Picture texture;
};

// Half ticks since the start mark: a 32-bit arithmetic shift, kept in 16 bits.
int16_t halfTicks() {
    const show::ProgramVars& p = show::program();
    const auto elapsed = static_cast<int32_t>(p.TickCounter.load() - p.sceneStartTick);
    return static_cast<int16_t>(elapsed >> 1);
}

void drawAndShow(VividState& s, int16_t t) {
    uint8_t* frame = show::program().FrameBuffer.pixels;
    renderVividFrame(s.records.get(), *s.distances, s.texture, frame, -2 * int32_t(t), t, TextureCentre,
                     TextureCentre);
    gfx::copyBytes(gfx::screenMemory(), frame, LowResScreenBytes);
    show::machine().sceneLog().notePresent();
}

}  // namespace

void renderVividFrame(ViewRecord* records, const DistanceTable& table, const gfx::Picture& texture, uint8_t* frame,
                      int32_t c, int32_t d, int16_t centreX, int16_t centreY) {
    const double breath = 5 * (resources::exactSin((c - 90) / 90.0) + 4);
    for (int32_t i = 0; i < ViewRecordCount; ++i) {
        const int16_t q = static_cast<int16_t>((i - 100) * (i - 100));
        const double z = q / breath;
        // Degrees in 32-bit integer arithmetic, the twist truncated toward zero.
        const auto angle = static_cast<int32_t>(c + static_cast<int32_t>(int64_t(d) * i / 100));
        buildViewRecord(records[i], angle, truncateToInt32(z), truncateToInt32(-z), centreX, centreY);
    }
    sampleVivid(records, table, texture.pixels, frame);
}

int16_t vividScene() {
    show::ProgramVars& p = show::program();
    setMaxScanLine(3);
    VividState s;
    s.records.reset(new (std::nothrow) ViewRecord[ViewRecordRoom]);
    s.distances.reset(new (std::nothrow) DistanceTable);
    if (!s.records || !s.distances) show::fatalError(show::MsgCantAllocMemory);
    buildDistanceTable(*s.distances, 80, 50);
    if (gfx::loadPicture(s.texture, "vivid735.fgd", 7) != 0) show::fatalError(show::MsgFilesCorrupted);
    const uint8_t* palette = s.texture.palette;

    p.sceneStartTick = p.TickCounter.load();
    int16_t lastFrame = -1;
    bool paletteSet = false;
    int16_t fade = 0;  // the time of the previous pass, so the first write is black
    int16_t t = 0;
    while (!show::musicReached(EndOrder)) {
        bool waited = false;  // every colour-table write waits for a retrace
        if (fade < FadeInSteps) {
            gfx::setPaletteLevel(palette, fade, FadeInSteps);
            waited = true;
        } else if (!paletteSet) {
            gfx::setPalette(palette);
            paletteSet = true;
            waited = true;
        }
        t = halfTicks();
        fade = t;
        if (t == lastFrame) {
            if (!waited) show::machine().idle();
            continue;
        }
        lastFrame = t;
        if (t > LastTime) break;
        drawAndShow(s, t);
    }

    show::waitForMusicOrder(EndOrder);
    // The fade's end counts from the last pass, so a long music wait shortens the fade.
    const auto end = static_cast<int16_t>(t + FadeOutSteps);
    while (t < end) {
        gfx::setPaletteLevel(palette, static_cast<int16_t>(end - t), FadeOutSteps);
        if (t != lastFrame) {
            lastFrame = t;
            drawAndShow(s, t);
        }
        t = halfTicks();
    }

    gfx::setPaletteBlack();
    gfx::freePicture(s.texture);
    s.records.reset();
    s.distances.reset();
    gfx::fadeScreenOut(30);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    setMaxScanLine(1);
    return 0;
}

}  // namespace scenes1
