/*
 * Ends the program on fatal errors and wraps the block allocator. A fatal error shuts down sound
 * and timer, prints in text mode and throws, so it never returns to its caller.
 */
#include "show/fatal.h"

#include "show/program.h"
#include "show/timer.h"
#include "sound/sound_startup.h"

namespace show {

void shutDownForExit() {
    if (program().soundActive) sound::soundShutdown();
    stopTimer();
    machine().setVideoMode(platform::VideoMode::Text);
    // Setting text mode clears the screen: what follows starts at the top, not under the setup.
    machine().console().clearScreen();
}

void fatalError(std::string_view message) {
    shutDownForExit();
    platform::Console& console = machine().console();
    console.print(message);
    console.print("\n");
    throw ProgramExit(ExitCode, std::string(message));
}

// The exception stops here and becomes a plain return value.
int endAfterAllocationFailure() {
    try {
        fatalError(MsgCantAllocMemory);
    } catch (const ProgramExit& exit) {
        return exit.exitCode;
    }
}

// Rounds up to 16-byte units: 15000 bytes give 938. The 64-bit sum keeps the added 15 from
// overflowing.
uint16_t paragraphsFor(int32_t bytes) { return uint16_t((int64_t(bytes) + 15) >> 4); }

uint8_t* allocBlock(int32_t bytes) { return machine().memory().allocParagraphs(paragraphsFor(bytes)); }

// A null block, or one the allocator refuses, ends the program.
void freeBlock(uint8_t* block) {
    if (!block) fatalError(MsgInternalError);
    if (!machine().memory().free(block)) fatalError(MsgInternalError);
}

}  // namespace show
