// show/fatal.h — the single way out of a program, and the large memory blocks.
//
// fatalError stops the sound (when active) and the tick timer, returns the display to text mode
// (which clears the screen and puts the cursor at the top left), prints its message with one
// newline and ends the program with exit code 255. Here "ends the program" raises ProgramExit,
// which the launcher turns into the exit code; nothing after the call runs.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace show {

// The standard messages. The fourth byte of the first is 0xEF (´ in code page 850).
inline constexpr std::string_view MsgCantAllocMemory = "Can\xEFt alloc memory";
inline constexpr std::string_view MsgInternalError = "Internal error";
inline constexpr std::string_view MsgFilesCorrupted = "The files are corrupted";

inline constexpr int ExitCode = 255;

struct ProgramExit : std::runtime_error {
    ProgramExit(int code, std::string message)
        : std::runtime_error(message), exitCode(code), printed(std::move(message)) {}
    int exitCode;
    std::string printed;  // the message as printed (without the added newline)
};

[[noreturn]] void fatalError(std::string_view message);

// The end of a program when an allocation of the port's own (a container, a string) failed: the
// fatal exit with "Can´t alloc memory", as for a block that cannot be had. Returns the exit code
// (255) for the handler that caught the failure, instead of raising ProgramExit.
int endAfterAllocationFailure();

// Sound off, timer stopped, text mode: the first three steps of the fatal exit, also used when the
// viewer ends the run (Escape, closing the window) and no message is printed.
void shutDownForExit();

// A block of at least `bytes` bytes (and at least 65536 bytes of room), or nullptr.
uint8_t* allocBlock(int32_t bytes);
// Releases a block; a none or unknown block ends the program with "Internal error".
void freeBlock(uint8_t* block);
// The paragraph count asked for `bytes`: (bytes + 15) >> 4 cut to 16 bits.
uint16_t paragraphsFor(int32_t bytes);

}  // namespace show
