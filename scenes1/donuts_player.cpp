#include "scenes1/donuts_player.h"


#include "engine3d/mesh_render.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

template <typename Mesh, typename Place>
void placeFrom(Mesh& mesh, const engine3d::Placement& p, Place place) {
    place(mesh, p.centreX, p.centreY, p.angleA, p.angleB, p.distance);
}

}  // namespace

void copyCubeWindow(uint8_t* texture, const uint8_t* frame) {
    for (int t = 0; t < CubeWindowRows; ++t) {
        gfx::copyBytes(texture + t * 256, frame + (CubeWindowBottom - t) * gfx::ScreenWidth + CubeWindowLeft,
                       uint16_t(CubeWindowWidth));
    }
}

int16_t playRingsOnCube(int16_t frames, uint8_t musicOrder, engine3d::GouraudMesh& rings,
                        engine3d::PlacementPath ringsPath, const uint8_t* background, engine3d::TexturedMesh& cube,
                        int16_t cubeMode, engine3d::PlacementPath cubePath, const uint8_t* backdrop,
                        uint8_t* cubeTexture) {
    if (frames < 1 || !background || !backdrop) show::fatalError(show::MsgInternalError);
    show::ProgramVars& p = show::program();
    uint8_t* frame = p.FrameBuffer.pixels;
    gfx::copyBytes(frame, background, gfx::ScreenBytes);
    p.sceneStartTick = p.TickCounter.load();
    const uint32_t start = p.sceneStartTick;
    int16_t entry = 0;
    int16_t lastDrawn = -1;
    int16_t drawn = 0;
    for (;;) {
        if (show::musicReached(musicOrder)) return drawn;
        if (entry != lastDrawn) {
            ++drawn;
            // The rings over the backdrop, only to be picked up as the cube's texture.
            placeFrom(rings, ringsPath[entry], engine3d::placeGouraudMesh);
            gfx::copyBytes(frame, backdrop, gfx::ScreenBytes);
            engine3d::renderGouraudMesh(rings);
            copyCubeWindow(cubeTexture, frame);
            // The cube over the background is what the screen shows.
            placeFrom(cube, cubePath[entry], engine3d::placeTexturedMesh);
            gfx::copyBytes(frame, background, gfx::ScreenBytes);
            engine3d::renderTexturedMesh(cube, cubeMode);
            engine3d::presentAndErase(background, cube.minX, cube.minY, cube.maxX, cube.maxY);
            lastDrawn = entry;
        } else {
            show::machine().idle();  // the entry due is on the screen: wait for the next tick
        }
        if (entry == frames - 1) return drawn;
        // Elapsed ticks in 16 bits, compared unsigned so the entry stays on the path.
        const auto elapsed = uint16_t(p.TickCounter.load() - start);
        entry = elapsed >= uint16_t(frames) ? int16_t(frames - 1) : int16_t(elapsed);
    }
}

}  // namespace scenes1
