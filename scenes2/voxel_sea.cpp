// The voxel sea scene: start-up (palette, black screen, buffers, height map, 20 Hz), the frame loop
// and the end (60 Hz, wait for the music, free, fade out).
#include "scenes2/voxel_sea.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"
#include "show/timer.h"

namespace scenes2 {
namespace {

constexpr uint16_t FlightRateHz = 20;
constexpr uint16_t ShowRateHz = 60;
constexpr int16_t LastFlightTick = 250;
constexpr uint8_t EndOrder = 30;
constexpr int16_t FadeOutSteps = 15;
constexpr int16_t NoFrameYet = -11;
constexpr int16_t BottomRow = 199;
constexpr int32_t HeightMapBytes = 65536;

std::unique_ptr<int16_t[]> allocColumnBuffer() {
    std::unique_ptr<int16_t[]> buffer(new (std::nothrow) int16_t[SeaColumns]);
    if (!buffer) show::fatalError(show::MsgCantAllocMemory);
    return buffer;
}

}  // namespace

void loadSeaHeightMap(gfx::Picture& heightMap) {
    if (!gfx::allocPictureWithPalette(heightMap, 256, 256)) show::fatalError(show::MsgCantAllocMemory);
    resources::ResourceStreamPtr stream = resources::openResource("mar.dat", 18);
    if (!stream) show::fatalError(show::MsgFilesCorrupted);
    const size_t got = stream->read(heightMap.pixels, HeightMapBytes);
    stream->close();
    if (got != size_t(HeightMapBytes)) show::fatalError(show::MsgFilesCorrupted);  // a damaged program file
}

namespace {

// Flies until the tick limit or the music's end order; one frame per tick at most.
void fly(SeaRenderState& s) {
    show::ProgramVars& p = show::program();
    const uint32_t start = p.TickCounter.load();
    int16_t previousFrameTime = NoFrameYet;
    while (!show::musicReached(EndOrder)) {
        std::fill(s.colTop, s.colTop + SeaColumns, BottomRow);
        const int16_t e = int16_t(uint16_t(p.TickCounter.load() - start));
        if (e > LastFlightTick) break;
        if (e == previousFrameTime) {
            show::machine().idle();  // this tick's frame is drawn: wait for the next
            continue;
        }
        previousFrameTime = e;
        gfx::clearTarget(0);  // the sky
        s.t = uint16_t(s.t + 3);
        drawSeaFrame(s, SeaCentreColumn, int16_t(s.t / 3));
    }
}

}  // namespace

void voxelSeaScene() {
    show::ProgramVars& p = show::program();
    gfx::Picture voxel;  // only its palette is used
    gfx::clearTarget(0);
    gfx::loadPicture(voxel, "voxel.fgd", 19);
    gfx::setPalette(voxel.palette);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);

    std::unique_ptr<int16_t[]> colTop = allocColumnBuffer();
    std::unique_ptr<int16_t[]> colShade = allocColumnBuffer();
    std::fill(colShade.get(), colShade.get() + SeaColumns, SeaFirstColumnShade);
    gfx::setPalette(voxel.palette);
    gfx::Picture heightMap;
    loadSeaHeightMap(heightMap);

    show::stopTimer();
    show::startTimer(FlightRateHz);
    SeaRenderState s;
    s.heights = heightMap.pixels;
    s.colTop = colTop.get();
    s.colShade = colShade.get();
    fly(s);

    show::stopTimer();
    show::startTimer(ShowRateHz);
    show::waitForMusicOrder(EndOrder);
    gfx::freePicture(heightMap);
    colTop.reset();
    colShade.reset();
    gfx::fadeScreenOut(FadeOutSteps);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    gfx::freePicture(voxel);
}

}  // namespace scenes2
