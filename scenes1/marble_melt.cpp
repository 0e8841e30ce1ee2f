#include "scenes1/marble_melt.h"

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {

void meltPass(uint8_t* frame, const uint8_t* base, uint8_t* melt, const uint8_t* mask) {
    for (uint32_t i = 0; i < uint32_t(gfx::ScreenBytes); ++i) {
        if (!meltsAt(mask[i])) {
            frame[i] = base[i];
            continue;
        }
        // 16-bit offsets: above row 0 and below row 199 they land in the block's zeroed tail.
        const uint16_t sum = uint16_t(melt[uint16_t(i - 1)] + melt[uint16_t(i + 1)] + melt[i] +
                                      melt[uint16_t(i - 320)] + melt[uint16_t(i + 320)]);
        const auto v = uint8_t(sum / 5);
        melt[i] = v;  // in place: the next pixel and the row below see this pass's value
        frame[i] = v;
    }
}

void marbleMelt(gfx::Picture& base, gfx::Picture& melt) {
    show::ProgramVars& p = show::program();
    // The mask keeps the melt picture's first state, which says where it melts.
    gfx::Picture mask;
    if (!gfx::allocPicture(mask, 320, 200)) show::fatalError(show::MsgCantAllocMemory);
    gfx::copyBytes(mask.pixels, melt.pixels, gfx::ScreenBytes);

    gfx::setPaletteBlack();
    gfx::presentFrame(base.pixels);
    gfx::fadeIn(base.palette, MarbleFadeSteps);

    uint8_t* frame = p.FrameBuffer.pixels;
    for (int pass = 0; pass < MeltPasses; ++pass) {
        meltPass(frame, base.pixels, melt.pixels, mask.pixels);
        gfx::waitRetrace();
        gfx::presentFrame(frame);
    }

    gfx::freePicture(mask);
    show::waitForMusicOrder(MarbleMusicOrder);
}

}  // namespace scenes1
