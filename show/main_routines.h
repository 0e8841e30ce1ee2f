// show/main_routines.h — the main routines of the two programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace show {

// Part one. On success it ends by handing over to part two: the result is part two's command line
// after the program name (five decimal numbers). Failures end through fatalError.
std::vector<std::string> partOneMain();

// Part one's final picture ("aragga4.fgd" in scenePicture): copied to the screen under the palette
// the last scene left (white), faded in from white in 30 steps, set exactly, freed.
void finalPicture();

// Part two with its command line after the program name. Always ends through fatalError (the
// closing text at the regular end), so it never returns normally.
[[noreturn]] void partTwoMain(const std::vector<std::string>& arguments);

}  // namespace show

namespace show {
// A command-line number as part two reads it: leading blanks and a sign, digits up to the first
// non-digit (none give 0), kept as a signed 16-bit value.
int16_t parseSignedDecimal(const std::string& text);
}  // namespace show
