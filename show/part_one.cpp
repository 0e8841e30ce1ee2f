// Part one's main routine: prepares what the scenes share, plays the part-one scenes in their fixed
// order, shows the final picture and hands over to part two with the viewer's sound choice.
#include <string>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "scenes1/cloud_flight.h"
#include "scenes1/crystal_balls.h"
#include "scenes1/donuts.h"
#include "scenes1/helicopter_flight.h"
#include "scenes1/man_and_morphs.h"
#include "scenes1/marble_melt.h"
#include "scenes1/opening_scroller.h"
#include "scenes1/textured_rings.h"
#include "scenes1/vivid.h"
#include "show/fatal.h"
#include "show/hand_over.h"
#include "show/main_routines.h"
#include "show/program.h"
#include "show/scene_marks.h"
#include "show/timer.h"
#include "sound/sound_startup.h"

namespace show {
namespace {

constexpr int Part = 1;

void loadScenePicture(gfx::Picture& picture, const char* name, int16_t index) {
    if (gfx::loadPicture(picture, name, index) != 0) fatalError(MsgFilesCorrupted);
}

}  // namespace

void finalPicture() {
    ProgramVars& p = program();
    // The picture goes to the screen under whatever palette is set (the rings leave it white),
    // then appears out of the white.
    loadScenePicture(p.scenePicture, "aragga4.fgd", 28);
    gfx::presentFrame(p.scenePicture.pixels);
    gfx::fadeFromWhite(p.scenePicture.palette, 30);
    gfx::setPalette(p.scenePicture.palette);
    gfx::freePicture(p.scenePicture);
}

std::vector<std::string> partOneMain() {
    ProgramVars& p = program();
    resources::computeResourceTotal();
    // The cloud texture grows while the screen is still in text mode, before the setup screen.
    scenes1::cloudFlight(1);
    sound::soundStartup("kalmora.exe", sound::StartupInteractive, 0, 0, 0, 0, 0);
    p.FrameBuffer.pixels = nullptr;
    p.scenePicture.pixels = nullptr;
    p.gouraudLighting = 1;
    p.gouraudLightScale = 0;
    resources::loadSineTable();
    gfx::setGraphicsMode();
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) fatalError(MsgCantAllocMemory);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    startTimer(60);

    markedScene(Part, 1, "opening", [] { scenes1::openingScroller(); });
    markedScene(Part, 2, "clouds", [] { scenes1::cloudFlight(0); });
    markedScene(Part, 3, "vivid", [] { scenes1::vividScene(); });

    markedScene(Part, 4, "marble", [&p] {
        loadScenePicture(p.scenePicture, "graymarb.fgd", 8);
        loadScenePicture(p.secondPicture, "graymar2.fgd", 9);
        scenes1::marbleMelt(p.scenePicture, p.secondPicture);
        gfx::freePicture(p.secondPicture);
    });

    markedScene(Part, 5, "donuts", [&p] {
        // The last marble frame becomes the background of the donuts.
        gfx::copyBytes(p.scenePicture.pixels, p.FrameBuffer.pixels, 64000);
        engine3d::allocDepthSortBuffer(3000);
        engine3d::initTextureEdgeTable();
        scenes1::donutsScene(p.scenePicture);
        engine3d::freeTextureEdgeTable();
        gfx::freePicture(p.scenePicture);
    });

    markedScene(Part, 6, "man", [&p] {
        loadScenePicture(p.scenePicture, "titulo3.fgd", 12);
        scenes1::manScene(p.scenePicture);
    });
    markedScene(Part, 7, "crystal", [&p] {
        scenes1::crystalBallsScene(p.scenePicture);
        gfx::freePicture(p.scenePicture);
    });

    markedScene(Part, 8, "helicopter", [&p] {
        loadScenePicture(p.scenePicture, "heli.fgd", 21);
        gfx::setPalette(p.scenePicture.palette);
        scenes1::texturedRings(1);
        scenes1::helicopterScene(p.scenePicture);
        gfx::freePicture(p.scenePicture);
    });

    markedScene(Part, 9, "rings", [] {
        engine3d::initTextureEdgeTable();
        scenes1::texturedRings(0);
        engine3d::freeTextureEdgeTable();
    });

    markedScene(Part, 10, "final", [&p] {
        finalPicture();
        engine3d::freeDepthSortBuffer();
        gfx::freePicture(p.FrameBuffer);
        stopTimer();
        waitMilliseconds(p.soundActive ? 4000 : 8000);
    });
    sound::soundShutdown();

    const std::vector<std::string> arguments = partTwoArguments(p.soundSettings);
    checkPartTwoCanStart();
    return arguments;
}

}  // namespace show
