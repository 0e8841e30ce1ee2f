// Module loading through the sound kit: part one's file with the Gravis driver's descriptor in its
// place and the input as the GDM module; what loads is started and played for a tenth of a second.
#include "fuzz/fuzz_program.h"
#include "platform/clock.h"
#include "platform/device_descriptor.h"
#include "platform/sound_card.h"
#include "resources/packed_file.h"
#include "resources/size_tables.h"
#include "sound/sound_kit.h"
#include "sound/sound_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto id = resources::ProgramId::PartOne;
    const int32_t total = resources::sumSizeTable(resources::rawSizeTable(id));
    static const std::vector<uint8_t> driver = platform::serialize(*platform::builtInDescriptor(1));
    // The sound data follows the last resource: written as resource N (one past the table's end)
    // would be, by offsets from the resource total.
    const auto table = resources::sizeTable(id);
    const int16_t afterLast = int16_t(table.size());
    std::vector<uint8_t> sound(size_t(resources::ModuleOffset) + size, 0);
    std::copy(driver.begin(), driver.end(), sound.begin());
    std::copy(data, data + size, sound.begin() + resources::ModuleOffset);
    fuzzing::writeProgramFile(id, {{afterLast, sound}});
    // A card of its own for every input: nothing it rendered stays.
    fuzzing::machine().setSoundCard(platform::makeSoundCard(platform::TimeMode::Virtual));
    fuzzing::runProgram(id, [&] {
        show::ProgramVars& p = show::program();
        resources::computeResourceTotal();
        int16_t port = -1, irq = 255, dma = 255;
        if (sound::loadDriver("kalmora.exe", total, sound::DriverRateParameter, sound::DriverBufferParameter, &port,
                              &irq, &dma) != 0) {
            return;
        }
        resources::ResourceStreamPtr file = resources::openProgramFile();
        uint16_t flags = 1;
        sound::loadModule(*file, total + resources::ModuleOffset, flags, p.moduleHeader.data());
        file->close();
        if (flags != 0) {
            sound::freeDriver();
            return;
        }
        p.soundActive = 1;
        sound::startOutput(8, 0);
        sound::startMusic();
        platform::SoundCard* card = fuzzing::machine().soundCard();
        card->advanceTo(platform::TimerInputHz / 10);
        (void)sound::currentMusicOrder();
        sound::soundShutdown();
        p.soundActive = 0;
    });
    return 0;
}
