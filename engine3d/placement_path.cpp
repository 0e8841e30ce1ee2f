// Placement paths: the two recorders and the two tick-timed players.
#include "engine3d/placement_path.h"

#include <algorithm>

#include "engine3d/fixed_math.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "gfx/framebuffer.h"
#include "show/fatal.h"
#include "show/program.h"
#include "sound/sound_kit.h"

namespace engine3d {
namespace {

// Works out every entry from the saved starting placement instead of adding to the entry before,
// so the truncation never accumulates. With count 4 and an angle change of 10 from 0 the entries
// are 0, 2, 5 and 7; with -10 they are 0, -2, -5 and -7.
template <typename Mesh>
void recordPath(int16_t count, int16_t start, PlacementPath path, Mesh& mesh, int16_t dAngleA, int16_t dAngleB,
                int16_t dCentreX, int16_t dCentreY, int32_t dDistance) {
    if (!path) show::fatalError(show::MsgCantAllocMemory);
    if (count < 1) show::fatalError(show::MsgInternalError);
    const Placement from{mesh.centreY, mesh.centreX, mesh.distance, mesh.angleA, mesh.angleB};
    for (int32_t c = 0; c < count; ++c) {
        Placement& p = path[start + c];
        // c is 32-bit, so the product of a 16-bit count and a 16-bit delta cannot overflow.
        p.centreY = cut16(from.centreY + c * dCentreY / count);
        p.centreX = cut16(from.centreX + c * dCentreX / count);
        // dDistance is a full 32-bit value, so this product can outgrow 32 bits, hence the
        // fixed-point helpers.
        p.distance = add32(from.distance, div32(mul32(c, dDistance), count));
        p.angleA = cut16(from.angleA + c * dAngleA / count);
        p.angleB = cut16(from.angleB + c * dAngleB / count);
    }
    // Recording moves the mesh, so segments that follow on from each other must be recorded in
    // playing order.
    const Placement& last = path[start + count - 1];
    mesh.centreY = last.centreY;
    mesh.centreX = last.centreX;
    mesh.distance = last.distance;
    mesh.angleA = last.angleA;
    mesh.angleB = last.angleB;
}

// The order query is logged on every call, before the test. Without active sound the limit is
// ignored and the music position is not asked for.
bool musicGoesOn(int16_t musicOrderLimit) {
    show::machine().sceneLog().noteOrderQuery(musicOrderLimit, show::machine().showTimeMs());
    return show::program().soundActive == 0 || int32_t(sound::currentMusicOrder()) < musicOrderLimit;
}

// The shared frame loop; `drawFrame(frame)` places and renders the mesh into the FrameBuffer.
template <typename Mesh, typename DrawFrame>
int16_t play(int16_t frames, int16_t musicOrderLimit, Mesh& mesh, const uint8_t* background, DrawFrame drawFrame) {
    if (frames < 1) show::fatalError(show::MsgInternalError);
    show::ProgramVars& p = show::program();
    // Done before the start tick is read, so the time this takes is not counted as animation.
    startFromBackground(background);
    p.sceneStartTick = p.TickCounter.load();  // the animation begins
    const uint32_t start = p.sceneStartTick;
    int16_t frame = 0;
    // No frame has number -1, so frame 0 is drawn on the first pass.
    int16_t lastShown = -1;
    while (musicGoesOn(musicOrderLimit)) {
        if (frame != lastShown) {
            drawFrame(frame);
            // The box is read after drawFrame because rendering updates it; an earlier read would
            // erase the previous frame's area.
            presentAndErase(background, mesh.minX, mesh.minY, mesh.maxX, mesh.maxY);
            lastShown = frame;
        } else {
            show::machine().idle();  // nothing new is due: wait for the next tick
        }
        // Tested after drawing, so the last frame is shown before the loop ends.
        if (frame == frames - 1) break;
        // Elapsed ticks in 16-bit arithmetic, compared unsigned so the frame stays on the path.
        const uint16_t elapsed = uint16_t(p.TickCounter.load() - start);
        // With 100 frames, 3 elapsed ticks give frame 3 even if 1 and 2 were never drawn, and 250
        // give frame 99.
        frame = elapsed >= uint16_t(frames) ? cut16(frames - 1) : int16_t(elapsed);
    }
    // If the music ended the loop, this frame may not have been drawn, since it is updated before
    // the music test.
    return frame;
}

}  // namespace

void startFromBackground(const uint8_t* background) {
    if (background) {
        gfx::copyBytes(show::program().FrameBuffer.pixels, background, gfx::ScreenBytes);
    } else {
        gfx::clearTarget(0);
    }
}

// Presenting must come before erasing, or the mesh would be missing from the screen.
void presentAndErase(const uint8_t* background, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY) {
    uint8_t* frameBuffer = show::program().FrameBuffer.pixels;
    gfx::presentRect(frameBuffer, 0, 0, gfx::ScreenWidth, gfx::ScreenHeight);
    const int16_t x0 = std::max<int16_t>(minX, 0), y0 = std::max<int16_t>(minY, 0);
    // The maxima are exclusive, so the limits are 320 and 200: a box from -12 to 340 becomes 0 to
    // 320.
    const int16_t x1 = std::min<int16_t>(maxX, 320), y1 = std::min<int16_t>(maxY, 200);
    if (background) {
        gfx::copyRect(frameBuffer, background, x0, y0, x1, y1);
    } else {
        gfx::fillRect(0, x0, y0, x1, y1);
    }
}

void recordTexturedMeshPath(int16_t count, int16_t start, PlacementPath path, TexturedMesh& mesh, int16_t dAngleA,
                            int16_t dAngleB, int16_t dCentreX, int16_t dCentreY, int32_t dDistance) {
    recordPath(count, start, path, mesh, dAngleA, dAngleB, dCentreX, dCentreY, dDistance);
}

void recordGouraudMeshPath(int16_t count, int16_t start, PlacementPath path, GouraudMesh& mesh, int16_t dAngleA,
                           int16_t dAngleB, int16_t dCentreX, int16_t dCentreY, int32_t dDistance) {
    recordPath(count, start, path, mesh, dAngleA, dAngleB, dCentreX, dCentreY, dDistance);
}

// The pointer is passed by value, so the caller's copy keeps the old address and must not be used
// again.
void freePath(PlacementPath path) { show::freeBlock(reinterpret_cast<uint8_t*>(path)); }

int16_t playEnvMappedPath(int16_t frames, int16_t musicOrderLimit, TexturedMesh& mesh, const gfx::Picture* texture,
                          PlacementPath path, const uint8_t* background) {
    // The path is indexed from its first entry, so it must hold at least `frames` recorded
    // placements.
    return play(frames, musicOrderLimit, mesh, background, [&](int16_t frame) {
        applyEnvMap(mesh, texture);  // with the angles the mesh still has from the previous frame
        placeAt(mesh, path[frame]);
        renderTexturedMesh(mesh, RenderDraw);
    });
}

int16_t playGouraudPath(int16_t frames, int16_t musicOrderLimit, GouraudMesh& mesh, PlacementPath path,
                        const uint8_t* background) {
    return play(frames, musicOrderLimit, mesh, background, [&](int16_t frame) {
        // Must precede the render, which takes the placement from the mesh record.
        placeAt(mesh, path[frame]);
        renderGouraudMesh(mesh);
    });
}

}  // namespace engine3d
