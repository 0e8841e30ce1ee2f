// Twin rings: the large ring alone, then both rings with the small one reflected in the large one.
#include "scenes2/twin_rings.h"

#include <algorithm>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes2 {
namespace {

using engine3d::Placement;
using engine3d::PlacementPath;
using engine3d::TexturedMesh;

constexpr int16_t RingIndex = 5;           // "rosco3.gop", loaded for both rings
constexpr int16_t GoldIndex = 6;           // "gold3.fgd": the large ring's texture and the palette
constexpr int16_t GoldReflectionIndex = 7;  // "goldr.fgd": the small ring's texture

constexpr uint16_t TextureWidth = 256;
constexpr uint16_t PlainTopRows = 200;  // the rows of the gold texture the small ring is drawn into
constexpr uint16_t PlainTopBytes = TextureWidth * PlainTopRows;

constexpr int16_t FadeSteps = 20;
constexpr int16_t AloneFrames = 500;
constexpr int16_t AloneMusicOrder = 34;
constexpr int16_t LargePathEnd = 1100;  // entries 0 .. 1099 of the large ring's path are recorded
constexpr int16_t BothMusicOrder = 37;

struct PathSegment {
    int16_t first, count;
    int16_t dAngleA, dAngleB, dCentreX, dCentreY;
    int32_t dDistance;
};

// The large ring tumbles in the middle, then sinks out of the picture.
constexpr PathSegment LargeRingPath[] = {
    {0, 1000, 900, 450, 0, 0, 0},
    {1000, 100, 100, 50, 0, 200, 0},
};
// The small ring rises from below into the large ring's texture rows, tumbles, rises out of them
// and stays there.
constexpr PathSegment SmallRingPath[] = {
    {0, 100, 200, 400, 0, -200, 0},
    {100, 400, 600, 300, 0, 0, 0},
    {500, 150, 200, -400, 0, -200, 0},
    {650, 500, 0, 0, 0, 0, 0},
};

// Everything the scene loads and allocates, made per run.
struct TwinRings {
    TexturedMesh large, small;
    gfx::Picture gold;        // T: changed every frame once the small ring is drawn into it
    gfx::Picture plainTop;    // S: the top rows of T as loaded
    gfx::Picture reflection;  // R
    PlacementPath largePath = nullptr, smallPath = nullptr;
};

template <size_t N>
void recordSegments(TexturedMesh& mesh, PlacementPath path, const PathSegment (&segments)[N]) {
    // The recorder ends the program with the out-of-memory message when the block is missing.
    for (const PathSegment& s : segments) {
        engine3d::recordTexturedMeshPath(s.count, s.first, path, mesh, s.dAngleA, s.dAngleB, s.dCentreX,
                                         s.dCentreY, s.dDistance);
    }
}

PlacementPath allocRingPath() {
    return reinterpret_cast<PlacementPath>(show::allocBlock(TwinRingPathEntries * int32_t(sizeof(Placement))));
}

void setAngles(TexturedMesh& mesh, const Placement& p) {
    mesh.angleA = p.angleA;
    mesh.angleB = p.angleB;
}

void setCentreAndDistance(TexturedMesh& mesh, const Placement& p) {
    mesh.centreY = p.centreY;
    mesh.centreX = p.centreX;
    mesh.distance = p.distance;
}

}  // namespace

void recordLargeRingPath(TexturedMesh& large, PlacementPath path) { recordSegments(large, path, LargeRingPath); }

void recordSmallRingPath(TexturedMesh& small, PlacementPath path) { recordSegments(small, path, SmallRingPath); }

int16_t playTwinRings(int16_t frames, int16_t musicOrderLimit, TexturedMesh& large, const Placement* largePath,
                      gfx::Picture& largeTexture, TexturedMesh& small, const Placement* smallPath,
                      const gfx::Picture& smallTexture, const gfx::Picture& plainTop) {
    if (frames < 1) show::fatalError(show::MsgInternalError);
    show::ProgramVars& p = show::program();
    uint8_t* const frameBuffer = p.FrameBuffer.pixels;
    gfx::clearTarget(0);
    const uint32_t start = p.TickCounter.load();
    int16_t frame = 0;
    int16_t lastShown = -1;
    int16_t drawn = 0;
    while (!show::musicReached(static_cast<uint8_t>(musicOrderLimit))) {
        if (frame != lastShown) {
            drawn = static_cast<int16_t>(drawn + 1);

            // The small ring goes into the texture first, so the large ring reflects this frame's.
            // Its reflection follows the angles it is about to be drawn with.
            setAngles(small, smallPath[frame]);
            engine3d::applyEnvMap(small, &smallTexture);
            setCentreAndDistance(small, smallPath[frame]);
            p.pitch256Mode = 1;
            gfx::copyBytes(largeTexture.pixels, plainTop.pixels, PlainTopBytes);
            gfx::setDrawTarget(largeTexture.pixels);
            engine3d::renderTexturedMesh(small, engine3d::RenderDraw);

            // Park the small ring's sorted entries in front of the large ring's, to redraw them.
            const int32_t smallEntries = engine3d::depthSortStart();
            engine3d::setDepthSortStart(smallEntries + small.faceCount);
            const int16_t smallVisible = p.visibleFaceCount;
            gfx::setDrawTarget(frameBuffer);
            p.pitch256Mode = 0;

            setAngles(large, largePath[frame]);
            engine3d::applyEnvMap(large, &largeTexture);
            setCentreAndDistance(large, largePath[frame]);
            engine3d::renderTexturedMesh(large, engine3d::RenderDraw);

            // The small ring again, on the screen where it lay in the texture, over the large one.
            engine3d::setDepthSortStart(smallEntries);
            p.visibleFaceCount = smallVisible;
            engine3d::redrawTexturedMesh(small);

            const int16_t x0 = std::max<int16_t>(std::min(large.minX, small.minX), 0);
            const int16_t y0 = std::max<int16_t>(std::min(large.minY, small.minY), 0);
            const int16_t x1 = std::min<int16_t>(std::max(large.maxX, small.maxX), gfx::ScreenWidth);
            const int16_t y1 = std::min<int16_t>(std::max(large.maxY, small.maxY), gfx::ScreenHeight);
            gfx::presentRect(frameBuffer, 0, 0, gfx::ScreenWidth, gfx::ScreenHeight);
            gfx::fillRect(0, x0, y0, x1, y1);  // both rings erased for the next frame
            lastShown = frame;
        } else {
            show::machine().idle();  // nothing new is due: wait for the next tick
        }
        if (frame == frames - 1) break;
        // Elapsed ticks in 16-bit arithmetic, compared unsigned so the frame stays on the paths.
        const uint16_t elapsed = static_cast<uint16_t>(p.TickCounter.load() - start);
        frame = elapsed >= static_cast<uint16_t>(frames) ? static_cast<int16_t>(frames - 1)
                                                          : static_cast<int16_t>(elapsed);
    }
    return drawn;
}

int16_t twinRingsScene() {
    show::ProgramVars& p = show::program();
    TwinRings s;

    engine3d::buildEnvMapTables();
    engine3d::loadTexturedMesh(s.large, "rosco3.gop", RingIndex);
    engine3d::loadTexturedMesh(s.small, "rosco3.gop", RingIndex);

    gfx::loadPicture(s.gold, "gold3.fgd", GoldIndex);
    if (!gfx::allocPicture(s.plainTop, TextureWidth, PlainTopRows)) show::fatalError(show::MsgCantAllocMemory);
    gfx::copyBytes(s.plainTop.pixels, s.gold.pixels, PlainTopBytes);
    gfx::loadPicture(s.reflection, "goldr.fgd", GoldReflectionIndex);
    gfx::setPalette(s.gold.palette);

    engine3d::placeTexturedMesh(s.large, 160, 100, 128, 128, 64000);
    // The small ring is placed for the 256-wide texture, below its 200 rows.
    engine3d::placeTexturedMesh(s.small, 128, 300, 128, 328, 135680);
    s.largePath = allocRingPath();
    recordLargeRingPath(s.large, s.largePath);
    s.smallPath = allocRingPath();
    recordSmallRingPath(s.small, s.smallPath);

    gfx::fadeFromWhite(s.gold.palette, FadeSteps);
    const int16_t reached =
        engine3d::playEnvMappedPath(AloneFrames, AloneMusicOrder, s.large, &s.gold, s.largePath, nullptr);
    // Both rings go on from the large ring's last shown entry to the end of its path.
    playTwinRings(static_cast<int16_t>(LargePathEnd - reached), BothMusicOrder, s.large, s.largePath + reached,
                  s.gold, s.small, s.smallPath, s.reflection, s.plainTop);
    show::waitForMusicOrder(BothMusicOrder);

    engine3d::freePath(s.largePath);
    engine3d::freePath(s.smallPath);
    gfx::freePicture(s.gold);
    gfx::freePicture(s.plainTop);
    gfx::freePicture(s.reflection);
    engine3d::freeTexturedMesh(s.large);
    engine3d::freeTexturedMesh(s.small);
    engine3d::releaseEnvMapTables();

    gfx::setPaletteBlack();
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    return 0;
}

}  // namespace scenes2
