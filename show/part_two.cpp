// Part two's main routine: takes the sound choice from its command line, starts the music, fades
// out part one's last picture, plays the part-two scenes and ends with the closing text.
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/closing_text.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"
#include "show/timer.h"
#include "sound/sound_startup.h"

namespace show {

int16_t parseSignedDecimal(const std::string& text) {
    // Leading blanks and a sign, then digits up to the first non-digit; no digits give 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        value &= 0xFFFFFFu;  // only the low 16 bits survive; keep the sum small
    }
    const uint16_t cut = static_cast<uint16_t>(negative ? 0u - value : value);
    return static_cast<int16_t>(cut);
}

void partTwoMain(const std::vector<std::string>& arguments) {
    ProgramVars& p = program();
    resources::computeResourceTotal();
    if (arguments.size() < 5) fatalError(MsgInternalError);
    sound::SoundSettings s;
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
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) fatalError(MsgCantAllocMemory);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    startTimer(60);
    // The part-two scenes join this sequence with their work.
    gfx::freePicture(p.FrameBuffer);
    stopTimer();
    fatalError(closingText());
}

}  // namespace show
