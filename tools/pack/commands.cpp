/*
 * Keeps the table of subcommands and runs the one the first argument names. Static
 * CommandRegistration objects fill the table before main starts; runCommandLine then looks the
 * name up and hands over the remaining arguments. Exceptions derived from std::exception that
 * leave a command end here as a message and exit code 1.
 */
#include "tools/pack/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

namespace pack {
namespace {

// A static inside the function is built on first use, so registrations in other files work in
// whatever order their initialisers run.
std::map<std::string, Command>& table() {
    static std::map<std::string, Command> commands;
    return commands;
}

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: kalmora-pack COMMAND ARGUMENTS\n\ncommands:\n");
    for (const Command& c : commands()) std::fprintf(to, "  kalmora-pack %s %s\n", c.name, c.usage);
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFunction run) {
    // emplace leaves an existing entry alone and reports false, so a duplicate name stops the
    // program at startup.
    if (!table().emplace(name, Command{name, usage, run}).second) {
        std::fprintf(stderr, "kalmora-pack: two commands named %s\n", name);
        std::abort();
    }
}

std::vector<Command> commands() {
    std::vector<Command> out;
    for (const auto& [name, c] : table()) out.push_back(c);
    return out;
}

const Command* findCommand(const std::string& name) {
    auto it = table().find(name);
    // The pointer stays valid because std::map does not move its elements on insertion.
    return it == table().end() ? nullptr : &it->second;
}

int usageError(const Command& command) {
    std::fprintf(stderr, "usage: kalmora-pack %s %s\n", command.name, command.usage);
    return 2;
}

int usageError(const char* name) {
    const Command* c = findCommand(name);
    if (c) return usageError(*c);
    std::fprintf(stderr, "usage: kalmora-pack %s\n", name);
    return 2;
}

int runCommandLine(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    const Command* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "kalmora-pack: unknown command '%s'\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return command->run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kalmora-pack %s: %s\n", command->name, e.what());
        return 1;
    }
}

}  // namespace pack
