// show/hand_over.h — the end of part one: part two is started in its place with the viewer's sound
// choice as its command line.
#pragma once

#include <string>
#include <vector>

#include "sound/sound_vars.h"

namespace show {

// Part two's command line after the program name: the five settings as decimal numbers (device,
// port, IRQ, DMA, quality), with no leading zeros or blanks.
std::vector<std::string> partTwoArguments(const sound::SoundSettings& settings);

// Part two can only be started from a file that can be read. When it cannot, part one ends here,
// in text mode with exit code 255, with a line that names the file and says why ("Cannot start
// part two: DIR/kalmora.dat: No such file or directory"), so that the failure is neither silent
// nor taken for the show's regular end.
void checkPartTwoCanStart();

}  // namespace show
