/*
 * Grows a cloud texture in one call and flies through it in a later one, with the program record
 * carrying the texture between them. Each frame turns elapsed ticks into one offset, which
 * renderTunnel adds to the prebuilt tables to pick texels. Speed therefore follows the timer, not
 * the drawing rate: slow frames skip offsets. The run frees the texture, so another run needs a
 * new set-up first.
 */
#include "scenes1/cloud_flight.h"

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes1/cloud_flight_texture.h"
#include "scenes1/cloud_flight_tunnel.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

void setUpClouds() {
    gfx::Picture& texture = show::program().cloudTexture;
    texture.pixels = nullptr;
    if (gfx::loadPicture(texture, "nubes.fgd", 1) != 0) show::fatalError(show::MsgFilesCorrupted);
    // The plasma writes across the full 64 KB, so the picture's block must be that large; its
    // palette is kept for the run.
    growCloudTexture(texture.pixels);
}

// The offset of the frame due now; false when it is the one shown last (nothing new to draw).
bool nextOffset(uint32_t elapsed, int32_t& lastOffset, uint16_t& offset) {
    offset = flightOffset(uint16_t(elapsed));
    if (offset == lastOffset) return false;
    lastOffset = offset;
    return true;
}

void flyThroughClouds() {
    show::ProgramVars& p = show::program();
    gfx::Picture& texture = p.cloudTexture;
    if (!texture.pixels) show::fatalError(show::MsgInternalError);  // the set-up never ran

    TunnelTables tables;
    // Entries are 16 bits wide, so each half takes 64000 bytes.
    tables.upper = reinterpret_cast<uint16_t*>(show::allocBlock(2 * TunnelHalfEntries));
    tables.lower = reinterpret_cast<uint16_t*>(show::allocBlock(2 * TunnelHalfEntries));
    if (!tables.upper || !tables.lower) show::fatalError(show::MsgCantAllocMemory);
    // This draws the colour wheel into the FrameBuffer, so it comes before the first rendered
    // frame; the start tick is read afterwards, so building takes no time from the flight.
    buildTunnelTables(tables);

    uint8_t* frame = p.FrameBuffer.pixels;
    const uint32_t start = p.TickCounter.load();
    p.sceneStartTick = start;
    gfx::setPalette(texture.palette);
    int32_t lastOffset = -1;  // no offset equals it, so the first pass draws
    uint16_t offset = 0;

    while (!show::musicReached(CloudFlightMusicOrder)) {
        const uint32_t elapsed = p.TickCounter.load() - start;
        // Tick 400 itself is still drawn.
        if (elapsed > CloudFlightTicks) break;
        if (!nextOffset(elapsed, lastOffset, offset)) {
            show::machine().idle();
            continue;
        }
        renderTunnel(frame, tables, texture.pixels, offset);
        gfx::waitRetrace();
        gfx::presentFrame(frame);
    }

    // The flight goes on while the palette sinks to black.
    const uint32_t end = (p.TickCounter.load() - start) + CloudFadeTicks;
    for (;;) {
        // Still counted from the flight's start, so the motion runs on without a jump.
        const uint32_t elapsed = p.TickCounter.load() - start;
        if (elapsed >= end) break;
        if (!nextOffset(elapsed, lastOffset, offset)) {
            show::machine().idle();
            continue;
        }
        renderTunnel(frame, tables, texture.pixels, offset);
        // The level falls from 40 towards 1; if the fade begins at tick 401, end is 441 and tick
        // 421 gives 20 of 40.
        gfx::setPaletteLevel(texture.palette, int16_t(end - elapsed), int16_t(CloudFadeTicks));
        gfx::presentFrame(frame);
    }

    // The loop stops before level 0 is set, so black is set here.
    gfx::setPaletteBlack();
    gfx::clearTarget(0);
    show::freeBlock(reinterpret_cast<uint8_t*>(tables.upper));
    show::freeBlock(reinterpret_cast<uint8_t*>(tables.lower));
    gfx::freePicture(texture);
}

}  // namespace

void cloudFlight(int16_t setUp) {
    if (setUp) {
        setUpClouds();
    } else {
        flyThroughClouds();
    }
}

}  // namespace scenes1
