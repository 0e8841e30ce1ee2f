/*
 * Turns a sound choice into a loaded driver, a loaded module and running output, and takes them
 * down again in reverse. The choice sits in the shared program variables, filled from the
 * arguments or by the setup screen, and the driver load writes the detected port, IRQ and DMA back
 * there. Driver, module and output must come in that order, and a nonzero code from either load
 * becomes a message that ends the program.
 */
#include "sound/sound_startup.h"

#include <cstdio>

#include "platform/regular_file.h"
#include "resources/packed_file.h"
#include "resources/size_tables.h"
#include "show/fatal.h"
#include "show/program.h"
#include "sound/sound_kit.h"
#include "sound/sound_setup.h"

namespace sound {
namespace {

constexpr int DriverCount = 6;

// The format must hold exactly one unsigned conversion. A longer result is cut to 63 characters.
std::string withNumber(const char* format, unsigned value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string driverErrorMessage(uint16_t code) {
    switch (code) {
        case 1: return "Base I/O address autodetection failure\n";
        case 2: return "IRQ level autodetection failure\n";
        case 3: return "DMA channel autodetection failure\n";
        case 4: return "DMA channel not supported\n";
        case 6: return "Sound device does not respond\n";
        case 7: return "Memory control blocks destroyed\n";
        case 8: return "Insufficient memory for mixing buffers\n";
        case 9: return "Insufficient memory for MSE file\n";
        case 10: return "MSE has invalid identification string (corrupt/non-existant)\n";
        case 11: return "MSE disk read failure\n";
        case 12: return "MVSOUND.SYS not loaded (required for PAS use)\n";
        default: return withNumber("Unknown error on MSE startup %u\n", code);
    }
}

std::string moduleErrorMessage(uint16_t code) {
    switch (code) {
        case 1: return "Module is corrupt\n";
        case 2: return "Could not autodetect module type\n";
        case 3: return "Bad format ID\n";
        case 4: return "Out of memory\n";
        case 5: return "Cannot unpack samples\n";
        case 6: return "AdLib samples not supported\n";
        default: return withNumber("Unknown load error: %u\n", code);
    }
}

void soundStartup(std::string_view fileName, int16_t mode, int16_t device, int16_t port, int16_t irq, int16_t dma,
                  int16_t quality) {
    show::ProgramVars& p = show::program();
    SoundSettings& s = p.soundSettings;
    bool screenShown = false;  // the device in use is printed under the screen that asked for it
    if (mode != StartupGivenSettings) {
        screenShown = soundSetup(s);
    } else {
        s = SoundSettings{device, port, irq, dma, quality};
    }
    if (s.device == 0) {
        p.soundActive = 0;
        return;
    }

    // A device number without a driver (part two's command line can carry any number) finds no
    // driver in the file: the same failure as a region that holds none.
    uint16_t r = DriverInvalidId;
    // The range test comes before the lookup because the device number indexes the offset table:
    // device 3 reads entry 2. Offsets count from the end of the pack's resources.
    if (s.device >= 1 && s.device <= DriverCount) {
        const int32_t offset = p.resourceTotal + resources::DriverOffsets[s.device - 1];
        r = loadDriver(fileName, offset, DriverRateParameter, DriverBufferParameter, &s.port, &s.irq, &s.dma);
    }
    if (r != 0) {
        // Cleared before the fatal exit, which consults this flag.
        p.soundActive = 0;
        show::fatalError(driverErrorMessage(r));
    }

    platform::Console& console = show::machine().console();
    if (screenShown) {
        // The values are printed as plain arguments; nothing typed is ever used as a format.
        // The name comes from the pack: shown as text, never as terminal controls.
        console.print("Sound Device: " + shownText(deviceName()) + "\n");
        char line[80];
        // The cast to 16 bits keeps a negative port from widening to eight hexadecimal digits: -1
        // would print as FFFF.
        std::snprintf(line, sizeof line, "Addr: %Xh  IRQ: %d  DMA: %d\n", unsigned(uint16_t(s.port)), int(s.irq),
                      int(s.dma));
        console.print(line);
    }

    std::FILE* opened = platform::openRegularFile(pathInDataFolder(fileName));
    if (!opened) show::fatalError("Can't find file " + std::string(fileName) + "\n");
    resources::ResourceStream file(opened);
    if (!expandedMemoryPresent() && s.device != 1) show::fatalError(MsgNeedExpandedMemory);

    // One variable carries the memory option in and the error code out, so the test after the load
    // reads the result, not the option.
    uint16_t flags = expandedMemoryPresent() ? 1 : 0;
    loadModule(file, p.resourceTotal + resources::ModuleOffset, flags, p.moduleHeader.data());
    file.close();
    if (flags != 0) show::fatalError(moduleErrorMessage(flags));

    // A pan entry other than FFh marks a channel in use: 4 set entries and 28 of FFh give 4
    // channels. The table's 32 entries keep the count within a byte.
    uint8_t channels = 0;
    for (size_t i = 0; i < ModulePanTableSize; ++i) {
        if (p.moduleHeader[ModulePanTableOffset + i] != ChannelUnused) ++channels;
    }
    p.soundActive = 1;
    startOutput(channels, 0);
    if (mode == StartupInteractive) return;  // the opening scroller starts the music
    startMusic();
}

void soundShutdown() {
    // Without active sound there is nothing to release. Otherwise playback stops before the memory
    // it uses is freed.
    if (!show::program().soundActive) return;
    stopMusic();
    stopOutput();
    freeModule();
    freeDriver();
}

}  // namespace sound
