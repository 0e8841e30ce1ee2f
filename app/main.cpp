// kalmora: the launcher. Builds the machine from the options, finds the packs, and runs part one
// and then part two in one process, as the original's part one executed part two in its place.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/picture_viewer.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/terminal_guard.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The current folder when it holds the packs, else the folder the build put them in.
std::string findDataDirectory(const app::Options& o) {
    if (!o.dataDirectory.empty()) return o.dataDirectory;
    if (fileExists("kalmora.exe") || fileExists("kalmora.dat")) return ".";
    return KALMORA_DEFAULT_DATA_DIR;
}

platform::MachineOptions machineOptions(const app::Options& o) {
    platform::MachineOptions m;
    m.time = o.virtualTime ? platform::TimeMode::Virtual : platform::TimeMode::Real;
    m.window = !o.headless;
    m.windowOptions.fullscreen = o.fullscreen;
    m.windowOptions.scale = o.scale;
    m.framesDirectory = o.framesDirectory;
    m.captureTimesMs = o.captureTimesMs;
    m.dataDirectory = findDataDirectory(o);
    m.expandedMemory = !o.noExpandedMemory;
    return m;
}

// Runs one program; returns its exit code when it ended (always 255 through the fatal exit), or -1
// when part one handed over to part two with `handOver` filled.
int runProgram(platform::Machine& machine, resources::ProgramId id, const std::vector<std::string>& arguments,
               std::vector<std::string>& handOver) {
    show::ProgramRun run(machine, id);
    try {
        if (id == resources::ProgramId::PartOne) {
            handOver = show::partOneMain();
            return -1;
        }
        show::partTwoMain(arguments);
    } catch (const show::ProgramExit& exit) {
        return exit.exitCode;
    } catch (const platform::QuitRequested&) {
        // Escape, the window closed, Ctrl-C: the same way out as an error, without a message.
        show::shutDownForExit();
        return show::ExitCode;
    } catch (const std::bad_alloc&) {
        return show::endAfterAllocationFailure();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("kalmora %s\n", KALMORA_VERSION);
        return 0;
    }
    if (!options->framesDirectory.empty()) ::mkdir(options->framesDirectory.c_str(), 0777);

    try {
        platform::Machine machine(machineOptions(*options));
        if (options->pictureIndex) {
            return app::runPictureViewer(machine, *options->pictureIndex, options->pictureFromPartTwo);
        }
        std::vector<std::string> handOver;
        if (!options->partTwoArguments) {
            const int code = runProgram(machine, resources::ProgramId::PartOne, {}, handOver);
            if (code >= 0) return code;
        } else {
            handOver = *options->partTwoArguments;
        }
        std::vector<std::string> unused;
        return runProgram(machine, resources::ProgramId::PartTwo, handOver, unused);
    } catch (const platform::QuitRequested&) {
        platform::restoreTerminal();
        return show::ExitCode;
    } catch (const std::bad_alloc&) {
        // Memory ran out outside a program, or again inside the fatal exit: the same message.
        platform::restoreTerminal();
        std::fputs(platform::cp850ToUtf8(show::MsgCantAllocMemory).c_str(), stdout);
        std::fputs("\n", stdout);
        return show::ExitCode;
    } catch (const std::exception& e) {
        // The machine itself failed (no window could be opened, a frame could not be written).
        platform::restoreTerminal();
        std::fprintf(stderr, "kalmora: %s\n", e.what());
        return show::ExitCode;
    }
}
