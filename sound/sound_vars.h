// sound/sound_vars.h — the sound subsystem's program-wide variables.
#pragma once

#include <cstdint>

namespace sound {

// The viewer's sound choice, in the order it travels on part two's command line.
struct SoundSettings {
    int16_t device = 0;    // 0 = no sound, 1..6 = driver number
    int16_t port = -1;     // -1 = let the driver detect it
    int16_t irq = 255;     // 255 = detect
    int16_t dma = 255;     // 255 = detect
    int16_t quality = 0;
};

struct SoundVars {
    int16_t soundActive = 0;  // 1 from the start of the output to the end of the program
    SoundSettings soundSettings;
};

}  // namespace sound
