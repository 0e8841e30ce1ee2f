// The subcommands of kalmora-pack. Each file that adds a command registers it at static
// initialisation with KALMORA_PACK_COMMAND("name", "usage", function); main() dispatches on the
// first argument. A command gets the arguments after its name and returns the exit code
// (0 success, 1 failure, 2 bad usage).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tools/pack/registry.h"  // KALMORA_PACK_CONCAT

namespace pack {

using CommandFunction = int (*)(std::span<const std::string> args);

struct Command {
    const char* name;
    const char* usage;  // the arguments, e.g. "PACK INDEX FILE.png"
    CommandFunction run;
};

struct CommandRegistration {
    CommandRegistration(const char* name, const char* usage, CommandFunction run);
};

// Every registered command, sorted by name.
std::vector<Command> commands();
const Command* findCommand(const std::string& name);

// Prints "usage: kalmora-pack NAME USAGE" to stderr and returns 2.
int usageError(const Command& command);
int usageError(const char* name);

// Runs the program: argv as main() receives it.
int runCommandLine(int argc, char** argv);

}  // namespace pack

#define KALMORA_PACK_COMMAND(name, usage, function) \
    static const ::pack::CommandRegistration KALMORA_PACK_CONCAT(kalmoraPackCommand, __LINE__){name, usage, function}

