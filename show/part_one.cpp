// Part one's main routine: prepares what the scenes share, plays the part-one scenes in their fixed
// order, shows the final picture and hands over to part two with the viewer's sound choice.
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"
#include "show/timer.h"
#include "sound/sound_startup.h"

namespace show {

std::vector<std::string> partOneMain() {
    ProgramVars& p = program();
    resources::computeResourceTotal();
    // The cloud texture set-up comes before the sound start-up; the scenes join this sequence later.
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

    // The final picture goes to the screen under whatever palette is set, then appears out of white.
    if (gfx::loadPicture(p.scenePicture, "aragga4.fgd", 28) != 0) fatalError(MsgFilesCorrupted);
    gfx::presentFrame(p.scenePicture.pixels);
    gfx::fadeFromWhite(p.scenePicture.palette, 30);
    gfx::setPalette(p.scenePicture.palette);
    gfx::freePicture(p.scenePicture);
    gfx::freePicture(p.FrameBuffer);
    stopTimer();
    waitMilliseconds(p.soundActive ? 4000 : 8000);
    sound::soundShutdown();

    const sound::SoundSettings& s = p.soundSettings;
    return {std::to_string(s.device), std::to_string(s.port), std::to_string(s.irq), std::to_string(s.dma),
            std::to_string(s.quality)};
}

}  // namespace show
