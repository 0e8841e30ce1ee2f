// sound/sound_kit.h — the sound kit: the module player with one loadable driver per sound device.
// The driver of a device is the device descriptor stored in the program's own file (its layout is in
// platform/device_descriptor.h); the module is the GDM module stored behind the drivers, played by
// the machine's sound card. Results are the kit's error codes (0 = success), which the sound
// start-up turns into messages.
//
// Driver load results: 1 port, 2 IRQ, 3 DMA autodetection failure (the device reports no value for
// something left to detection: a descriptor value of -1 / 255), 4 DMA channel outside 0..7, 6 no
// audio output, 8 no memory for the mixing buffer, 9 no memory for the driver, 10 the region holds no
// valid descriptor, 11 the file or the region cannot be read. The card may report others.
// Module load results: 1 corrupt or cut short, 2 not a GDM module, 3 bad format ID or version,
// 4 out of memory, 5 packed samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/packed_file.h"

namespace sound {

inline constexpr int16_t DriverRateParameter = 45;
inline constexpr int16_t DriverBufferParameter = 4096;

inline constexpr uint16_t DriverPortDetectFailed = 1;
inline constexpr uint16_t DriverIrqDetectFailed = 2;
inline constexpr uint16_t DriverDmaDetectFailed = 3;
inline constexpr uint16_t DriverDmaNotSupported = 4;
inline constexpr uint16_t DriverNoMixingMemory = 8;
inline constexpr uint16_t DriverNoMemory = 9;
inline constexpr uint16_t DriverInvalidId = 10;
inline constexpr uint16_t DriverReadFailure = 11;

// Where the programs find their own files by name: in the machine's data folder.
std::string pathInDataFolder(std::string_view fileName);

// Reads the driver at `offset` of the named program file (in the data folder) and sets the device
// up. Port, IRQ and DMA given as -1 / 255 become the device's own values; others are kept. On
// success they hold the values in use. The rate and buffer parameters are accepted as the original
// kit took them; the mix always runs at the card's rate and the buffer size only sets the size of
// the mixing buffer taken from memory.
uint16_t loadDriver(std::string_view fileName, int32_t offset, int16_t rateParameter, int16_t bufferParameter,
                    int16_t* port, int16_t* irq, int16_t* dma);

// The loaded device's name (at most 20 characters); empty when no driver is loaded.
std::string deviceName();

// 1 when an expanded-memory manager is installed. Present on this machine unless the machine was
// built without one (MachineOptions::expandedMemory).
int16_t expandedMemoryPresent();

// Hands the GDM module at `offset` of the open file (up to the file's end) to the player. `flags`:
// in, 1 = samples may go to expanded memory (nothing changes here); out, the error code. `header`
// receives the module's fixed header (ModuleHeaderSize bytes).
void loadModule(resources::ResourceStream& file, int32_t offset, uint16_t& flags, uint8_t* header);

void startOutput(uint8_t channels, uint8_t reserved);
void startMusic();
// Index of the order list entry being heard (0-based).
uint8_t currentMusicOrder();
// Whether the music being heard has played through its song's end (past its last order, or to a
// jump back to a row it had played) and plays on from its loop start: it will not reach an order
// beyond those it has played. False without a loaded driver.
bool musicEnded();
void stopMusic();
void stopOutput();
void freeModule();
void freeDriver();

}  // namespace sound
