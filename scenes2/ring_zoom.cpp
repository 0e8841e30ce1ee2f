#include "scenes2/ring_zoom.h"

#include <memory>
#include <new>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/exact_math.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"
#include "show/timer.h"

namespace scenes2 {
namespace {

using scenes1::DistanceTable;
using scenes1::ViewRecord;

constexpr int32_t LastFrame = 400;  // frames 0..400
constexpr uint8_t EndOrder = 14;
constexpr uint16_t ScrollPerFrame = 1280;  // five texture rows
constexpr uint16_t FrameRateHz = 30;

// What the scene holds while it runs; the records are the scene's fixed table, the distance table
// and the texture are given back before it ends.
struct RingZoomState {
    ViewRecord records[scenes1::ViewRecordCount];
    std::unique_ptr<DistanceTable> distances;
    gfx::Picture texture;
};

}  // namespace

RingShape ringShape(int32_t m) {
    const double c = (m + 330) * 3.14 / 200;  // 3.14, not pi: the rings do not close the circle
    RingShape s;
    s.width = scenes1::truncateToInt32(300 * resources::exactCos(c));
    s.height = scenes1::truncateToInt32(1232 * resources::exactSin(c));
    s.centreX = static_cast<int16_t>(scenes1::truncateToInt32(76 * resources::exactCos(0.01 * m)));
    s.centreY = static_cast<int16_t>(6 * m);
    return s;
}

double ringAngle(int32_t n) { return 200 * resources::exactSin(3 * n / 100.0); }

void drawRingZoom(ViewRecord* records, const DistanceTable& table, const uint8_t* textureBlock, int32_t n,
                  uint16_t base, uint8_t* frame) {
    const double angle = ringAngle(n);
    for (int32_t m = 0; m < scenes1::ViewRecordCount; ++m) {
        const RingShape s = ringShape(m);
        scenes1::buildViewRecord(records[m], angle, s.width, s.height, s.centreX, s.centreY);
    }
    scenes1::samplePartTwo(records, table, textureBlock, base, frame);
}

int16_t ringZoomScene() {
    show::ProgramVars& p = show::program();
    scenes1::setMaxScanLine(3);
    RingZoomState s;
    s.distances.reset(new (std::nothrow) DistanceTable);
    if (!s.distances) show::fatalError(show::MsgCantAllocMemory);
    scenes1::buildDistanceTable(*s.distances, 80, 50);
    if (gfx::loadPicture(s.texture, "demo3.fgd", 29) != 0) show::fatalError(show::MsgFilesCorrupted);
    gfx::setPalette(s.texture.palette);

    // The picture's 256 x 256 pixels fill its 64 KB block, so a base moving by whole rows wraps
    // round the picture seamlessly.
    uint16_t base = 0;
    int32_t n = 0;
    show::stopTimer();
    show::startTimer(FrameRateHz);
    bool drawn = false;
    uint32_t drawnAtTick = 0;
    while (!show::musicReached(EndOrder)) {
        const uint32_t now = p.TickCounter.load();
        if (drawn && now == drawnAtTick) {
            show::machine().idle();  // at most one frame per tick
            continue;
        }
        drawn = true;
        drawnAtTick = now;
        drawRingZoom(s.records, *s.distances, s.texture.pixels, n, base, p.FrameBuffer.pixels);
        base = static_cast<uint16_t>(base - ScrollPerFrame);
        gfx::copyBytes(gfx::screenMemory(), p.FrameBuffer.pixels, scenes1::LowResScreenBytes);
        show::machine().sceneLog().notePresent();
        ++n;
        if (n > LastFrame) break;
    }
    show::stopTimer();
    show::startTimer(60);
    show::waitForMusicOrder(EndOrder);

    gfx::freePicture(s.texture);
    s.distances.reset();
    gfx::fadeScreenOut(30);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    scenes1::setMaxScanLine(1);
    return 0;
}

}  // namespace scenes2
