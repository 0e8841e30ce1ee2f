// app/picture_viewer.h — `kalmora --picture INDEX`: one picture of a pack on the display, as the
// programs load and show it. A tool for looking at content; the show does not use it.
#pragma once

#include "platform/machine.h"

namespace app {

// Shows the picture until the viewer quits (window), all requested frames are written (capture),
// or five seconds passed (headless). Returns the program's exit code.
int runPictureViewer(platform::Machine& machine, int index, bool partTwoPack);

}  // namespace app
