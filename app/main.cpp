// kalmora: the launcher. Builds the machine from the options, finds the packs, and runs part one
// and then part two in one process, as the original's part one executed part two in its place.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/options.h"
#include "app/picture_viewer.h"
#include "app/run_programs.h"
#include "app/show_length.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/terminal_guard.h"
#include "show/fatal.h"
#include "sound/sound_setup.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder this program file is in ("" when unknown).
std::string ownFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string p(path, size_t(n));
    return p.substr(0, p.find_last_of('/'));
}

// The current folder when it holds the packs; else the program's own folder (a build folder);
// else the share/kalmora folder beside the program's bin folder (an installation).
std::string findDataDirectory(const app::Options& o) {
    if (!o.dataDirectory.empty()) return o.dataDirectory;
    if (fileExists("kalmora.exe") || fileExists("kalmora.dat")) return ".";
    const std::string own = ownFolder();
    if (!own.empty() && (fileExists(own + "/kalmora.exe") || fileExists(own + "/kalmora.dat"))) return own;
    const std::string installed = own + "/../share/kalmora";
    if (!own.empty() && (fileExists(installed + "/kalmora.exe") || fileExists(installed + "/kalmora.dat"))) {
        return installed;
    }
    return ".";  // the programs say what is missing when they open their packs
}

platform::MachineOptions machineOptions(const app::Options& o) {
    platform::MachineOptions m;
    m.time = o.virtualTime ? platform::TimeMode::Virtual : platform::TimeMode::Real;
    m.window = !o.headless;
    m.windowOptions.fullscreen = o.fullscreen;
    m.windowOptions.scale = o.scale;
    m.windowOptions.study = o.study;
    m.windowOptions.pacing = o.pacingBlend ? platform::Pacing::Blend : platform::Pacing::Exact;
    m.framesDirectory = o.framesDirectory;
    m.hashFile = o.hashFile;
    m.captureTimesMs = o.captureTimesMs;
    m.dataDirectory = findDataDirectory(o);
    m.expandedMemory = !o.noExpandedMemory;
    m.startAt = o.startAt;
    m.record.file = o.recordFile;
    m.record.rate60 = o.recordRate60;
    m.record.scale = o.recordScale;
    m.record.expectedMs = app::expectedShowMs(o.partTwoArguments.has_value(), false);
    m.record.expectedMsWithSound = app::expectedShowMs(o.partTwoArguments.has_value(), true);
    if (o.sound) {
        // What the screen would leave for that device with every default taken, then what was given.
        const sound::SoundSettings s = sound::settingsTakingDefaults(int16_t(o.sound->device));
        m.setupAnswers = platform::SetupAnswers{s.device, int16_t(o.sound->port), int16_t(o.sound->irq),
                                                int16_t(o.sound->dma), s.quality};
    }
    return m;
}

// The show; a jump to another scene (the window's keys) runs it again from its start up to there.
int runShowWithJumps(platform::Machine& machine, const app::Options& options) {
    machine.enableSceneJumps();
    for (;;) {
        try {
            return app::runShow(machine, options.partTwoArguments);
        } catch (const platform::SceneJumpRequested& jump) {
            machine.restartAtScene(jump.position);
        }
    }
}

// The scenes of a silent run of the whole show, headless in virtual time, with their start times.
int listScenes(const app::Options& options) {
    platform::MachineOptions m = machineOptions(options);
    m.time = platform::TimeMode::Virtual;
    m.window = false;
    m.captureTimesMs.clear();
    m.record = {};
    try {
        // The setup screen is answered with "0": no sound.
        auto console = std::make_unique<platform::ScriptedConsole>(std::vector<int>{'0'});
        const platform::ScriptedConsole& answers = *console;
        platform::Machine machine(m, std::move(console));
        app::runShow(machine, std::nullopt);  // the whole show, even with --part2
        if (!machine.sceneLog().showCompleted()) {
            // The show ended early: say why, in the program's own words.
            std::string said = answers.outputSinceClear();
            while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
            said = said.substr(said.find_last_of('\n') + 1);
            std::fprintf(stderr, "kalmora: the show ended before its last scene: %s\n",
                         platform::cp850ToUtf8(said).c_str());
            return 1;
        }
        std::printf("part scene name start_s\n");
        for (const platform::SceneRecord& r : machine.sceneLog().scenes()) {
            std::printf("%d %d %s %.3f\n", r.part, r.number, r.name.c_str(), r.startMs / 1000.0);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return show::endAfterAllocationFailure();
    } catch (const std::exception& e) {
        platform::restoreTerminal();
        std::fprintf(stderr, "kalmora: %s\n", e.what());
        return 1;
    }
}

// The exit code of a recording ended by the viewer: 128 + the signal, as a shell reports a program
// the signal ended (130 for Ctrl-C).
int interruptedRecordingCode() {
    const int sig = platform::interruptSignal();
    return 128 + (sig > 0 ? sig : SIGINT);
}

// Text that could not reach standard output (nobody reads it any more, a full disk) is said on
// standard error, and a run that would have ended well ends with the code for lost output.
int checkStandardOutput(int code) {
    int error = std::fflush(stdout) != 0 || std::ferror(stdout) ? errno : 0;
    if (error == 0) error = platform::standardOutputError();
    if (error == 0) return code;
    std::fprintf(stderr, "kalmora: cannot write to standard output: %s\n", std::strerror(error));
    return code == 0 || code == show::ExitCode ? app::ExitOutputLost : code;
}

int runLauncher(int argc, char** argv) {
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
    if (!options->recordFile.empty()) {
        platform::RecordOptions r;
        r.file = options->recordFile;
        const std::string problem = platform::checkRecordOptions(r);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return app::ExitOutputLost;
        }
    }

    if (options->listScenes) return listScenes(*options);

    try {
        platform::Machine machine(machineOptions(*options));
        machine.memory().failRequest(options->failAllocation);
        machine.sceneLog().timeFrames(options->stats);
        // A picture shown alone is recorded as the show is (--picture N --record FILE: five seconds).
        const int code = options->pictureIndex
                             ? app::runPictureViewer(machine, *options->pictureIndex, options->pictureFromPartTwo)
                             : runShowWithJumps(machine, *options);
        // The show ran to its closing text without meeting the scene (not: the viewer quit first).
        if (!machine.startAtReached() && machine.sceneLog().showCompleted()) {
            std::fprintf(stderr, "kalmora: the show has no scene %s (see --list-scenes)\n", options->startAt.c_str());
            return 2;
        }
        if (options->stats) {
            std::fputs(machine.sceneLog().table().c_str(), stderr);
            // When each music order was last asked for: in a silent run, when the scenes want it.
            std::string queries = machine.sceneLog().orderQueries();
            for (size_t at = 0; at < queries.size();) {
                const size_t end = queries.find('\n', at);
                std::fprintf(stderr, "# order %s\n", queries.substr(at, end - at).c_str());
                at = end + 1;
            }
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            std::fprintf(stderr, "# cpu_s %.3f show_s %.3f peak_rss_mb %.1f part1_scenes_cpu_s %.3f part2_scenes_cpu_s %.3f\n",
                         cpu, machine.showTimeMs() / 1000.0, double(usage.ru_maxrss) / 1024.0,
                         machine.sceneLog().partCpuMs(1) / 1000.0, machine.sceneLog().partCpuMs(2) / 1000.0);
            std::fprintf(stderr, "# memory_requests %llu\n", static_cast<unsigned long long>(machine.memory().requests()));
            for (const std::string& line : machine.displayStats()) std::fprintf(stderr, "# %s\n", line.c_str());
        }
        int outputCode = code;
        const std::string missedCaptures = machine.finishCapture();
        if (!missedCaptures.empty()) {
            std::fprintf(stderr, "%s\n", missedCaptures.c_str());
            outputCode = app::ExitOutputLost;
        }
        if (machine.recording()) {
            // A picture shown alone is whole when it was shown its time (0), the show at its end.
            const bool whole = options->pictureIndex ? code == 0 && !platform::interruptRequested()
                                                     : machine.sceneLog().showCompleted();
            const platform::RecordingOutcome recorded = machine.finishRecording(whole);
            std::fprintf(stderr, "%s\n", recorded.message.c_str());
            if (recorded.written) return missedCaptures.empty() ? 0 : outputCode;
            return platform::interruptRequested() ? interruptedRecordingCode() : app::ExitOutputLost;
        }
        return outputCode;
    } catch (const platform::QuitRequested&) {
        platform::restoreTerminal();
        // A recording the viewer ended has been discarded (and said so) with the machine.
        return options->recordFile.empty() ? show::ExitCode : interruptedRecordingCode();
    } catch (const platform::OutputError& e) {
        platform::restoreTerminal();
        std::fprintf(stderr, "kalmora: %s\n", e.what());
        return app::ExitOutputLost;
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

}  // namespace

int main(int argc, char** argv) {
    // A write to a pipe nobody reads fails with EPIPE, which is said, instead of ending the program.
    ::signal(SIGPIPE, SIG_IGN);
    return checkStandardOutput(runLauncher(argc, argv));
}
