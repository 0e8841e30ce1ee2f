// kalmora-soak: the whole show N times in one process, headless in virtual time on one machine,
// through the hand-over every time, answering the setup screen with the given device. After each
// show it prints the resident memory now and at its peak, so growth from show to show stands out.
//
//   kalmora-soak [--data DIR] [--times N] [--device D]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "show/program.h"

namespace {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

double peakMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One show: part one, then part two with part one's hand-over. The exit code of part two's end.
int playShow(platform::Machine& machine) {
    std::vector<std::string> handOver;
    {
        show::ProgramRun run(machine, resources::ProgramId::PartOne);
        try {
            handOver = show::partOneMain();
        } catch (const show::ProgramExit& exit) {
            return exit.exitCode;
        }
    }
    show::ProgramRun run(machine, resources::ProgramId::PartTwo);
    try {
        show::partTwoMain(handOver);
    } catch (const show::ProgramExit& exit) {
        return exit.exitCode;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = ".";
    int times = 10;
    int device = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--data") data = argv[i + 1];
        else if (a == "--times") times = std::atoi(argv[i + 1]);
        else if (a == "--device") device = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: kalmora-soak [--data DIR] [--times N] [--device D]\n");
            return 2;
        }
    }
    auto console = std::make_unique<platform::ScriptedConsole>();
    platform::ScriptedConsole& keys = *console;
    platform::Machine machine(platform::headlessVirtualOptions(data), std::move(console));
    std::printf("show exit scenes resident_mb peak_mb\n");
    for (int n = 1; n <= times; ++n) {
        keys.addKeys(std::string(1, char('0' + device)));
        const int code = playShow(machine);
        const auto& scenes = machine.sceneLog().scenes();
        const bool whole = !scenes.empty() && scenes.back().part == 2 && scenes.back().number == 9 && scenes.back().ended;
        std::printf("%d %d %s %.1f %.1f\n", n, code, whole ? "all" : "cut-short", residentMb(), peakMb());
        std::fflush(stdout);
        if (code != show::ExitCode || !whole) return 1;
    }
    return 0;
}
