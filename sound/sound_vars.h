// sound/sound_vars.h — the sound subsystem's program-wide variables: the viewer's choice, the flag
// the scenes and the fatal exit consult, and what the sound kit holds between its operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sound {

// The viewer's sound choice, in the order it travels on part two's command line.
struct SoundSettings {
    int16_t device = 0;    // 0 = no sound, 1..6 = driver number
    int16_t port = -1;     // -1 = let the driver detect it
    int16_t irq = 255;     // 255 = detect
    int16_t dma = 255;     // 255 = detect
    int16_t quality = 0;
};

// The fixed header of a GDM module as the kit copies it (157 bytes of header, the rest zero).
inline constexpr size_t ModuleHeaderSize = 162;
inline constexpr size_t ModulePanTableOffset = 81;
inline constexpr size_t ModulePanTableSize = 32;
inline constexpr uint8_t ChannelUnused = 0xFF;

// The sound kit's own state: which driver is loaded and the memory it holds.
struct SoundKitState {
    bool driverLoaded = false;
    bool moduleLoaded = false;
    std::string deviceName;
    uint8_t* driverBlock = nullptr;  // the driver's image in memory
    uint8_t* mixingBlock = nullptr;  // its mixing buffer
};

struct SoundVars {
    int16_t soundActive = 0;  // 1 from the start of the output to the end of the program
    SoundSettings soundSettings;
    std::array<uint8_t, ModuleHeaderSize> moduleHeader{};
    SoundKitState soundKit;
};

}  // namespace sound
