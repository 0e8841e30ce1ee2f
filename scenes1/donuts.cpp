/*
 * Runs the scene on one Donuts record: setUp builds the backdrop and loads the meshes, two playing
 * steps record paths and hand them to the players, and tearDown frees everything before the fade.
 * setUp has to come first because it shrinks what the FrameBuffer still holds, and rendering then
 * overwrites that buffer. The picture is the screen's background in both playing steps, while the
 * backdrop is seen only through the cube's texture.
 */
#include "scenes1/donuts.h"

#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes1/donuts_player.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

// The cube's texture window must come from the part of the backdrop the shrunk picture covers.
static_assert(CubeWindowLeft >= ShrunkLeft && CubeWindowLeft + CubeWindowWidth <= ShrunkLeft + ShrunkSize);
// The window is counted upwards from its bottom row: rows 35 to 163, within the shrunk picture's
// 32 to 167.
static_assert(CubeWindowBottom - CubeWindowRows + 1 >= ShrunkTop && CubeWindowBottom < ShrunkTop + ShrunkSize);

// Truncating both steps keeps the last sample inside the frame: destination 135 reads column 318
// and row 199.
constexpr int32_t ShrinkStepX = (320 * 256) / ShrunkSize;  // 602
constexpr int32_t ShrinkStepY = (200 * 256) / ShrunkSize;  // 376

constexpr int16_t RisingPathEntries = 400, SpinPathEntries = 800;
constexpr int32_t RingsDistance = 35840;
constexpr int32_t SpinExtraDistance = 49000;  // the spinning rings sit farther back, at 84840
constexpr int32_t CubeDistance = 20480;
constexpr int16_t CubeRenderMode = 1;

// Everything the scene owns, made per run.
struct Donuts {
    gfx::Picture backdrop;
    gfx::Picture cubeTexture;
    engine3d::GouraudMesh rings;
    engine3d::TexturedMesh cube;
    engine3d::PlacementPath rising = nullptr;
    engine3d::PlacementPath spin = nullptr;
    engine3d::PlacementPath cubeFlight = nullptr;
};

engine3d::PlacementPath allocPath(int16_t entries) {
    auto* path = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(int32_t(entries) * 12));
    if (!path) show::fatalError(show::MsgCantAllocMemory);
    return path;
}

void setUp(Donuts& d) {
    show::ProgramVars& p = show::program();
    gfx::Picture shrunk;
    if (!gfx::allocPicture(shrunk, ShrunkSize, ShrunkSize)) show::fatalError(show::MsgCantAllocMemory);
    shrinkFrame(shrunk.pixels, p.FrameBuffer.pixels);

    if (!gfx::allocPicture(d.backdrop, 320, 200)) show::fatalError(show::MsgCantAllocMemory);
    // The picture is drawn into whatever the draw target is, so the target moves to the backdrop
    // for this one call and must return to the FrameBuffer before any rendering.
    gfx::setDrawTarget(d.backdrop.pixels);
    gfx::drawPicture(0, ShrunkLeft, ShrunkTop, shrunk, 0);
    gfx::freePicture(shrunk);
    gfx::setDrawTarget(p.FrameBuffer.pixels);

    // The width must stay 256, because copyCubeWindow puts its rows 256 bytes apart; it fills 132
    // columns of 129 rows.
    if (!gfx::allocPicture(d.cubeTexture, 256, 200)) show::fatalError(show::MsgCantAllocMemory);

    p.gouraudLighting = 1;
    p.gouraudTwoSided = 0;
    p.gouraudBlendMode = 0;
    p.gouraudLightScale = 63;
    engine3d::loadGouraudMesh(d.rings, "2donuts.gop", 10);
    engine3d::loadTexturedMesh(d.cube, "cubo.gop", 11);
    // Texture coordinates 0 to 127 stay within the part that is refreshed for every drawn frame.
    engine3d::mapTextureOntoCube(d.cube, &d.cubeTexture, 0, 0, 127, 127);

    d.rising = allocPath(RisingPathEntries);
    d.spin = allocPath(SpinPathEntries);
    d.cubeFlight = allocPath(SpinPathEntries);
}

void risingRings(Donuts& d, const gfx::Picture& picture) {
    // Recording starts from the mesh's current placement and moves it along, so each playing step
    // places its meshes before it records.
    engine3d::placeGouraudMesh(d.rings, 160, 300, 0, 0, RingsDistance);
    engine3d::recordGouraudMeshPath(RisingRingsFrames, 0, d.rising, d.rings, 350, -350, 0, -440, 0);
    engine3d::playGouraudPath(RisingRingsFrames, RisingRingsMusicOrder, d.rings, d.rising, picture.pixels);
    show::waitForMusicOrder(RisingRingsMusicOrder);
}

void ringsAndCube(Donuts& d, const gfx::Picture& picture) {
    // The centre (160, 100) lies near the middle of the texture window, which spans columns 96 to
    // 227 and rows 35 to 163.
    engine3d::placeGouraudMesh(d.rings, 160, 100, 0, 0, RingsDistance);
    engine3d::placeTexturedMesh(d.cube, -100, 100, 128, 0, CubeDistance);
    engine3d::recordGouraudMeshPath(RingsAndCubeFrames, 0, d.spin, d.rings, 520, -260, 0, 0, 0);
    for (int i = 0; i < RingsAndCubeFrames; ++i) d.spin[i].distance += SpinExtraDistance;
    // The cube crosses from left to right while it turns.
    engine3d::recordTexturedMeshPath(RingsAndCubeFrames, 0, d.cubeFlight, d.cube, 520, 1040, 510, 0, 0);
    // Two backgrounds go in: the picture lies behind the cube on the screen, the backdrop behind
    // the rings in the texture.
    playRingsOnCube(RingsAndCubeFrames, RingsAndCubeMusicOrder, d.rings, d.spin, picture.pixels, d.cube,
                    CubeRenderMode, d.cubeFlight, d.backdrop.pixels, d.cubeTexture.pixels);
    show::waitForMusicOrder(RingsAndCubeMusicOrder);
}

void tearDown(Donuts& d, const gfx::Picture& picture) {
    engine3d::freePath(d.rising);
    engine3d::freePath(d.spin);
    engine3d::freePath(d.cubeFlight);
    engine3d::freeGouraudMesh(d.rings);
    engine3d::freeTexturedMesh(d.cube);
    gfx::freePicture(d.cubeTexture);
    gfx::freePicture(d.backdrop);
    gfx::fadeToWhite(picture.palette, DonutsWhiteFadeSteps);
}

}  // namespace

void shrinkFrame(uint8_t* shrunk, const uint8_t* frame) {
    for (int32_t y = 0; y < ShrunkSize; ++y) {
        // Half a step is added to sample near the middle of each source span: y = 0 takes row 0
        // and y = 1 takes row 564 >> 8 = 2.
        const int32_t row = (ShrinkStepY / 2 + y * ShrinkStepY) >> 8;
        for (int32_t x = 0; x < ShrunkSize; ++x) {
            const int32_t column = (ShrinkStepX / 2 + x * ShrinkStepX) >> 8;
            shrunk[y * ShrunkSize + x] = frame[row * 320 + column];
        }
    }
}

void donutsScene(const gfx::Picture& picture) {
    Donuts d;
    setUp(d);
    risingRings(d, picture);
    ringsAndCube(d, picture);
    tearDown(d, picture);
}

}  // namespace scenes1
