// The two music modules of the packs. Each tune's order targets (when each order must start, in
// milliseconds from the start of the music, plus the earliest end) live in its own source file;
// the composer derives every order's beat count and tempo from them.
#pragma once

#include <cstdint>
#include <span>

#include "tools/pack/music/gdm.h"

namespace pack::music {

Song composePartOne();  // 29 orders, moody and broad, D minor
Song composePartTwo();  // 42 orders, faster and brighter, A major
std::span<const int32_t> partOneTargetsMs();  // 29 order starts + the earliest end
std::span<const int32_t> partTwoTargetsMs();  // 42 order starts + the earliest end

Bytes makePartOneModule();
Bytes makePartTwoModule();

}  // namespace pack::music
