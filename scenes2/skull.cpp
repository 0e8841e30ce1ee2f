// The skull scene: load, wait for its music, record the flight, five playbacks with a growing
// texture, the white flash with the texture swap, the last playback, free.
#include "scenes2/skull.h"

#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/transform.h"
#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr uint8_t StartOrder = 18;
constexpr uint8_t EndOrder = 26;
constexpr int16_t FlashSteps = 5;
constexpr int16_t PitchTexture = 1;  // drawPicture rows 256 bytes apart

struct Segment {
    int16_t first, count, dAngleA, dAngleB, dCentreX, dCentreY;
    int32_t dDistance;
};
constexpr Segment FlightSegments[] = {
    {0, 250, -256, -55, 0, -300, 0},   {250, 250, 512, 55, 0, 70, 0},    {500, 50, 50, -50, 0, -50, 0},
    {550, 150, 512, 50, 50, 0, 0},     {700, 50, -50, 50, -80, 40, 0},   {750, 50, 0, -50, -20, -80, 0},
    {800, 100, 128, 50, 30, 0, 6450},  {900, 50, 128, -70, 0, 30, -9200}, {950, 50, 128, 0, -50, -50, 0},
    {1000, 100, 256, 30, 120, 100, 0}, {1100, 100, 256, 30, 120, 190, 0},
};

// Everything the scene owns while it runs.
struct SkullState {
    engine3d::TexturedMesh skull;
    gfx::Picture texture;  // "1.fgd" with its pastes, later "white2.fgd" in the same record
    gfx::Picture corner2, corner3, corner4, corner5;
    engine3d::PlacementPath path = nullptr;
    int16_t reached = 0;  // how far along the path the playbacks have got
};

// Where the corner picture pasted before playback `number` (2..5) goes, from its own size.
void pasteBeforePlayback(SkullState& s, size_t number) {
    switch (number) {
        case 2: pasteCorner(s.texture, s.corner2, int16_t(256 - s.corner2.width), 0); break;
        case 3:
            pasteCorner(s.texture, s.corner3, int16_t(256 - s.corner3.width), int16_t(256 - s.corner3.height));
            break;
        case 4: pasteCorner(s.texture, s.corner4, 0, int16_t(256 - s.corner4.height)); break;
        case 5: pasteCorner(s.texture, s.corner5, 0, 0); break;
        default: break;
    }
}

// One playback from the entry reached so far up to its frame target; the next starts on the entry
// this one returned.
void playback(SkullState& s, SkullPlayer player, const SkullPlayback& p) {
    const int16_t frames = int16_t(p.frameTarget - s.reached);
    const int16_t result = player(frames, p.musicOrderLimit, s.skull, &s.texture, s.path + s.reached, nullptr);
    s.reached = int16_t(s.reached + result);
}

// The screen goes white, the last frame is drawn again with "white2.fgd" and fades back in.
void whiteFlash(SkullState& s) {
    gfx::fadeToWhite(s.texture.palette, FlashSteps);
    gfx::freePicture(s.texture);
    gfx::loadPicture(s.texture, "white2.fgd", 14);
    for (int16_t f = 0; f < s.skull.faceCount; ++f) s.skull.faces[f].texture = &s.texture;
    // Draws the sort entries of the last skull frame; with none rendered there are none.
    engine3d::redrawTexturedMesh(s.skull);
    show::ProgramVars& p = show::program();
    gfx::presentFrame(p.FrameBuffer.pixels);
    gfx::fadeFromWhite(s.texture.palette, FlashSteps);
}

}  // namespace

void recordSkullPath(engine3d::TexturedMesh& skull, engine3d::PlacementPath path) {
    engine3d::placeTexturedMesh(skull, 160, 350, 160, 128, 30720);  // below the screen
    for (const Segment& g : FlightSegments) {
        engine3d::recordTexturedMeshPath(g.count, g.first, path, skull, g.dAngleA, g.dAngleB, g.dCentreX, g.dCentreY,
                                         g.dDistance);
    }
}

void pasteCorner(gfx::Picture& texture, const gfx::Picture& corner, int16_t x, int16_t y) {
    show::ProgramVars& p = show::program();
    gfx::setDrawTarget(texture.pixels);
    gfx::drawPicture(PitchTexture, x, y, corner, 0);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
}

int16_t skullScene() { return skullScene(engine3d::playEnvMappedPath); }

int16_t skullScene(SkullPlayer player) {
    show::ProgramVars& p = show::program();
    SkullState s;
    engine3d::buildEnvMapTables();
    engine3d::loadTexturedMesh(s.skull, "skull01.gop", 8);
    gfx::loadPicture(s.corner5, "5.fgd", 9);
    gfx::loadPicture(s.texture, "1.fgd", 10);
    gfx::loadPicture(s.corner2, "2.fgd", 11);
    gfx::loadPicture(s.corner3, "3.fgd", 12);
    gfx::loadPicture(s.corner4, "4.fgd", 13);

    // A picture or the mesh that cannot be read has ended the program in its loader.
    show::waitForMusicOrder(StartOrder);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
    gfx::setPalette(s.texture.palette);

    s.path = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(SkullPathCapacity * int32_t(sizeof(engine3d::Placement))));
    if (!s.path) show::fatalError(show::MsgCantAllocMemory);
    recordSkullPath(s.skull, s.path);

    // No skull frame is in the sort buffer yet; the previous scene's entries are never redrawn.
    p.visibleFaceCount = 0;
    for (size_t i = 0; i < 5; ++i) {
        pasteBeforePlayback(s, i + 1);
        playback(s, player, SkullPlaybacks[i]);
    }
    gfx::freePicture(s.corner2);
    gfx::freePicture(s.corner3);
    gfx::freePicture(s.corner4);
    gfx::freePicture(s.corner5);

    whiteFlash(s);
    playback(s, player, SkullPlaybacks[5]);
    gfx::freePicture(s.texture);

    show::waitForMusicOrder(EndOrder);
    engine3d::freePath(s.path);
    engine3d::freeTexturedMesh(s.skull);
    engine3d::releaseEnvMapTables();
    return 0;
}

}  // namespace scenes2
