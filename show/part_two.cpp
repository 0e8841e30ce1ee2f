// Part two's main routine: takes the sound choice from its command line, starts the music, fades
// out part one's last picture, plays the part-two scenes and ends with the closing text.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "scenes2/car_flight.h"
#include "scenes2/face_warp_credits.h"
#include "scenes2/perspective_plane.h"
#include "scenes2/ring_zoom.h"
#include "scenes2/road.h"
#include "scenes2/skull.h"
#include "scenes2/twin_rings.h"
#include "scenes2/voxel_sea.h"
#include "scenes2/woman.h"
#include "show/closing_text.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"
#include "show/scene_marks.h"
#include "show/timer.h"
#include "sound/sound_startup.h"

namespace show {
namespace {

constexpr int Part = 2;

// A nonzero load result ends the program here, so the scene code after the call runs only with a
// loaded picture.
void loadScenePicture(gfx::Picture& picture, const char* name, int16_t index) {
    if (gfx::loadPicture(picture, name, index) != 0) fatalError(MsgFilesCorrupted);
}

}  // namespace

// Out-of-range numbers wrap instead of being refused: "40000" gives 40000 - 65536 = -25536.
int16_t parseSignedDecimal(const std::string& text) {
    // Leading blanks and a sign, then digits up to the first non-digit; no digits give 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        // Carries in the multiply and add only move upwards, so dropping bits above 24 leaves the
        // low 16 unchanged. The largest next sum is 16777215 x 10 + 9 = 167772159, which fits 32
        // bits.
        value &= 0xFFFFFFu;  // only the low 16 bits survive; keep the sum small
    }
    // Negating as unsigned avoids signed overflow: "-1" becomes 0xFFFFFFFF, is cut to 0xFFFF and
    // reads back as -1.
    const uint16_t cut = static_cast<uint16_t>(negative ? 0u - value : value);
    return static_cast<int16_t>(cut);
}

void partTwoMain(const std::vector<std::string>& arguments) {
    ProgramVars& p = program();
    resources::computeResourceTotal();
    // This test must come before the indexing below; arguments after the fifth are ignored.
    if (arguments.size() < 5) fatalError(MsgInternalError);
    sound::SoundSettings s;
    // The order is the one partOneMain returns: device, port, irq, dma, quality. Changing it on
    // one side mixes up the settings.
    s.device = parseSignedDecimal(arguments[0]);
    s.port = parseSignedDecimal(arguments[1]);
    s.irq = parseSignedDecimal(arguments[2]);
    s.dma = parseSignedDecimal(arguments[3]);
    s.quality = parseSignedDecimal(arguments[4]);
    sound::soundStartup("kalmora.dat", sound::StartupGivenSettings, s.device, s.port, s.irq, s.dma, s.quality);
    p.FrameBuffer.pixels = nullptr;
    p.scenePicture.pixels = nullptr;
    p.gouraudLightScale = 0;
    gfx::fadeScreenOut(30);
    resources::loadSineTable();
    gfx::setGraphicsMode();
    // The frame buffer must exist before its pixels become the draw target, and it is held until
    // the last scene has ended.
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) fatalError(MsgCantAllocMemory);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    // Zeroes TickCounter, so the setup above adds no ticks to the count the scenes see. The
    // divisor is 1193180 / 60, truncated to 19886.
    startTimer(60);

    markedScene(Part, 1, "plane", [] { scenes2::planeScene(); });
    // The edge table stays allocated from here until after the credits. The depth-sort buffer is
    // taken twice: with 2600 for the road to the skull, then with 900 for the twin rings, and it
    // is released in between, during the voxel scene.
    engine3d::initTextureEdgeTable();
    engine3d::allocDepthSortBuffer(2600);
    markedScene(Part, 2, "road", [&p] {
        loadScenePicture(p.scenePicture, "froad.fgd", 16);
        scenes2::roadScene(p.scenePicture);
    });
    // Depends on the road scene having run just before: the picture loaded there is still held, is
    // used here as background material and is freed only at the end of this scene.
    markedScene(Part, 3, "car", [&p] {
        // The road picture as the road left it goes straight to the screen.
        gfx::presentFrame(p.scenePicture.pixels);
        scenes2::carFlightScene(p.scenePicture);
        gfx::freePicture(p.scenePicture);
    });
    markedScene(Part, 4, "ringzoom", [] { scenes2::ringZoomScene(); });
    markedScene(Part, 5, "woman", [] { scenes2::womanScene(); });
    markedScene(Part, 6, "skull", [] { scenes2::skullScene(); });
    engine3d::freeDepthSortBuffer();
    markedScene(Part, 7, "voxel", [] { scenes2::voxelSeaScene(); });
    engine3d::allocDepthSortBuffer(900);
    markedScene(Part, 8, "twinrings", [] { scenes2::twinRingsScene(); });
    engine3d::freeDepthSortBuffer();
    markedScene(Part, 9, "credits", [&p] {
        loadScenePicture(p.scenePicture, "pic5.fgd", 17);
        gfx::setPalette(p.scenePicture.palette);
        scenes2::faceWarpCreditsScene(p.scenePicture);
        gfx::freePicture(p.scenePicture);
    });
    engine3d::freeTextureEdgeTable();
    gfx::freePicture(p.FrameBuffer);
    // The counting stops before the closing text is built and printed; fatalError may stop the
    // timer again without harm, since stopTimer only repeats the same settings.
    stopTimer();
    fatalError(closingText());
}

}  // namespace show
