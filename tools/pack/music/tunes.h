// The two music modules of the packs. Each tune's order targets (when each fixed order must
// start, in milliseconds from the start of the music, plus the earliest end) sit at the top of its
// own source file, with its sheet; the planner derives every order's bars and tempo from them.
#pragma once

#include "tools/pack/music/gdm.h"

namespace pack::music {

struct TuneSheet;

// The sheets the tunes are composed from (arranger.h): part one, 29 orders, moody and broad, in
// D minor; part two, 42 orders, faster and brighter, in A major.
const TuneSheet& partOneSheet();
const TuneSheet& partTwoSheet();

Bytes makePartOneModule();
Bytes makePartTwoModule();

}  // namespace pack::music
