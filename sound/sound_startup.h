// sound/sound_startup.h — sound start-up and shut-down, the same in both programs.
//
// The start-up turns the settings into a running device and a loaded module: the driver of the
// chosen device and the GDM module are read from the program's own file, the output starts, and
// soundActive becomes 1. Interactive mode asks the viewer first (the setup screen) and prints the
// device in use; the music then waits for the show to start it. Mode 0 takes the given settings,
// prints nothing and starts the music at once. Every failure ends the program through fatalError
// with the kit's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sound {

inline constexpr int16_t StartupGivenSettings = 0;
inline constexpr int16_t StartupInteractive = 3;

void soundStartup(std::string_view fileName, int16_t mode, int16_t device, int16_t port, int16_t irq, int16_t dma,
                  int16_t quality);

// Stops the music and the output and releases module and driver; nothing when sound is not active.
void soundShutdown();

// The messages for the kit's error codes (driver load, module load).
std::string driverErrorMessage(uint16_t code);
std::string moduleErrorMessage(uint16_t code);

inline constexpr std::string_view MsgNeedExpandedMemory =
    "Sound Blaster need about 1MB of expanded memory - Use Emm386";

}  // namespace sound
