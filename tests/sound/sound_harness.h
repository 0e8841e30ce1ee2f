// An in-process program for the sound tests: a headless machine in virtual time with a scripted
// console, the program's variables, and packs written to a temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"
#include "sound/sound_startup.h"
#include "tests/sound/sound_fixtures.h"

namespace soundtest {

// A card that only records what it is asked and answers as told (for the results no real device
// gives on this machine).
struct RecordingCard : platform::SoundCard {
    int openResult = 0;
    int loadResult = 0;
    std::function<void()> onOpen;
    std::vector<std::string> calls;
    int channels = -1;
    uint8_t order = 0;

    int openDevice() override {
        calls.push_back("openDevice");
        if (onOpen) onOpen();
        return openResult;
    }
    void closeDevice() override { calls.push_back("closeDevice"); }
    int loadModule(std::span<const uint8_t>) override {
        calls.push_back("loadModule");
        return loadResult;
    }
    void freeModule() override { calls.push_back("freeModule"); }
    void startOutput(int c) override {
        calls.push_back("startOutput");
        channels = c;
    }
    void stopOutput() override { calls.push_back("stopOutput"); }
    void startMusic() override { calls.push_back("startMusic"); }
    void stopMusic() override { calls.push_back("stopMusic"); }
    uint8_t currentOrder() override { return order; }
};

struct Harness {
    TempFolder folder;
    platform::ScriptedConsole* console = nullptr;
    std::unique_ptr<platform::Machine> machine;
    std::unique_ptr<show::ProgramRun> run;

    explicit Harness(const PackLayout& layout = {}, bool expandedMemory = true,
                     platform::TimeMode time = platform::TimeMode::Virtual) {
        writePacks(folder.path, layout);
        platform::MachineOptions o = platform::headlessVirtualOptions(folder.path.string());
        o.time = time;
        o.expandedMemory = expandedMemory;
        auto scripted = std::make_unique<platform::ScriptedConsole>();
        console = scripted.get();
        machine = std::make_unique<platform::Machine>(o, std::move(scripted));
        run = std::make_unique<show::ProgramRun>(*machine, layout.program);
        resources::computeResourceTotal();
    }

    ~Harness() {
        run.reset();
        machine.reset();
    }

    show::ProgramVars& vars() { return run->vars(); }

    RecordingCard& useRecordingCard() {
        auto card = std::make_unique<RecordingCard>();
        RecordingCard& ref = *card;
        machine->setSoundCard(std::move(card));
        return ref;
    }

    // Runs the start-up; the fatal exit's message when it ended the program.
    std::optional<std::string> startup(int16_t mode, sound::SoundSettings s = {}) {
        const std::string name(resources::programFileName(vars().id));
        try {
            sound::soundStartup(name, mode, s.device, s.port, s.irq, s.dma, s.quality);
        } catch (const show::ProgramExit& exit) {
            return exit.printed;
        }
        return std::nullopt;
    }
};

inline sound::SoundSettings device(int16_t d, int16_t port = -1, int16_t irq = 255, int16_t dma = 255) {
    return sound::SoundSettings{d, port, irq, dma, 0};
}

}  // namespace soundtest
