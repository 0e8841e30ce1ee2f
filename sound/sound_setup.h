// sound/sound_setup.h — the setup screen that asks the viewer for the sound device and its settings,
// written at the cursor of the text console with keys read without echo.
//
// Device keys "0".."6" choose; "7".."9" and ":" (numbers 7..10, which have no driver) and every
// other key are ignored. Quality keys "0".."9" and ":" give 0..10. Port, IRQ and DMA come from a
// line editor of up to 10 characters: the port as the hexadecimal-looking sum of the port parser,
// IRQ and DMA as signed decimal numbers; an empty line leaves the value to detection.
// When the keyboard input ends, every question not yet answered keeps its default.
// When the machine carries the answers already (the launcher's --sound, or the show run again from
// its start), the screen is not shown and those answers are taken; answers the viewer gave are kept
// on the machine for such a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sound/sound_vars.h"

namespace sound {

inline constexpr int LineEditorCapacity = 10;  // characters; the buffer holds one more for the zero

// Runs the whole screen and fills `settings` (defaults first: no sound, everything detected).
// Returns false when the answers were given in advance and nothing was shown.
bool soundSetup(SoundSettings& settings);

// What the screen leaves when the viewer chooses `device` and takes every default after it:
// device 1 skips the quality menu with quality 2, another device takes the quality menu's first
// line (0), and port, IRQ and DMA are left to detection (Enter at each line). Device 0 asks
// nothing more.
SoundSettings settingsTakingDefaults(int16_t device);

// Edits one line at the cursor: on return `buffer` holds the typed text, ended by a zero byte.
void editLine(char (&buffer)[LineEditorCapacity + 1]);

// The port parser: reverses `text` in place, then adds (code - 48) * 16^i over its first four
// characters, i = 0 for the first; the sum wraps at 16 bits. "220" gives 220h.
uint16_t parsePort(char* text);

// Text from outside the program (typed keys, a device's name) as the screen shows it: each byte one
// character. Control bytes (below 32, and 127) would act on the terminal instead of showing, so
// they appear as "?".
std::string shownText(std::string_view text);

}  // namespace sound
