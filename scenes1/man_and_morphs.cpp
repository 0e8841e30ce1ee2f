// Man and morphs: the opening fade, then the three mesh sequences.
#include "scenes1/man_and_morphs.h"

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes1/man_sequences.h"

namespace scenes1 {

void manScene(gfx::Picture& picture) {
    gfx::presentFrame(picture.pixels);
    // The fade's last step (nine tenths title, one tenth white) stays on the colour table.
    gfx::fadeFromWhite(picture.palette, 10);
    manSequence(picture);
    gobletSequence(picture);
    sculptureSequence(picture);
}

}  // namespace scenes1
