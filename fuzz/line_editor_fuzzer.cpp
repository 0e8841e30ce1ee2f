// The setup screen's line editor and what reads its line: keys from the input (terminal sequences
// as the console delivers them: a byte of FFh followed by a key number above 255), the edited
// line through the port parser and the decimal parser.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_program.h"
#include "platform/console.h"
#include "show/main_routines.h"
#include "sound/sound_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int> keys;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size) keys.push_back(platform::KeySpecial + data[++i]);
        else keys.push_back(data[i]);
    }
    platform::MachineOptions options = platform::headlessVirtualOptions(fuzzing::dataFolder());
    auto console = std::make_unique<platform::ScriptedConsole>(keys);
    platform::Machine machine(options, std::move(console));
    show::ProgramRun run(machine, resources::ProgramId::PartOne);
    // Lines until the keys run out (the end of input finishes a line as Enter does).
    for (int line = 0; line < 4; ++line) {
        char buffer[sound::LineEditorCapacity + 1];
        std::memset(buffer, 0x55, sizeof buffer);
        sound::editLine(buffer);
        const size_t length = strnlen(buffer, sizeof buffer);
        if (length > size_t(sound::LineEditorCapacity)) std::abort();
        (void)show::parseSignedDecimal(buffer);
        (void)sound::parsePort(buffer);
    }
    return 0;
}
