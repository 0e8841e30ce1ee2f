// The two music modules of the packs. Each tune's order targets (when each fixed order must
// start, in milliseconds from the start of the music, plus the earliest end) sit at the top of its
// own source file; the planner derives every order's bars and tempo from them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/pack/music/gdm.h"
#include "tools/pack/music/planner.h"

namespace pack::music {

struct TuneSheet;

Song composePartOne();  // 29 orders, moody and broad, D minor
Song composePartTwo();  // 42 orders, faster and brighter, A major
const TuneSheet& partOneSheet();  // the sheets they are composed from (arranger.h)
const TuneSheet& partTwoSheet();
std::span<const int32_t> partOneTargetsMs();  // 29 order starts (or Between) + the earliest end
std::span<const int32_t> partTwoTargetsMs();  // 42 order starts (or Between) + the earliest end
std::vector<OrderTiming> planPartOne();
std::vector<OrderTiming> planPartTwo();

Bytes makePartOneModule();
Bytes makePartTwoModule();

}  // namespace pack::music
