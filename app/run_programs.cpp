#include "app/run_programs.h"

#include <new>

#include "platform/terminal_guard.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"

namespace app {
namespace {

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

int runShow(platform::Machine& machine, const std::optional<std::vector<std::string>>& partTwoArguments) {
    std::vector<std::string> handOver;
    if (!partTwoArguments) {
        const int code = runProgram(machine, resources::ProgramId::PartOne, {}, handOver);
        if (code >= 0) return code;
    } else {
        handOver = *partTwoArguments;
    }
    std::vector<std::string> unused;
    return runProgram(machine, resources::ProgramId::PartTwo, handOver, unused);
}

}  // namespace app
