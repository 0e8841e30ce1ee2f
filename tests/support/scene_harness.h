// A scene run alone on a headless machine in virtual time, started as the main routines start the
// scenes (the built packs, sine table, mode 13h, frame buffer as the drawing target, 60 Hz ticks);
// a display probe that sees every refresh; a sound card whose music order a test scripts; and a
// hash of what the display shows (video memory and colour table).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sound_card.h"
#include "tests/support/test_program.h"

namespace testing_support {

// FNV-1a over the 64000 bytes of mode 13h and the 256 colour-table entries.
uint64_t screenHash(const platform::Video& video);

// Calls `onRefresh` at every display refresh with the video state and the refresh number.
class ScreenProbe final : public platform::Display {
public:
    using Callback = std::function<void(const platform::Video&, uint64_t refresh)>;
    ScreenProbe(const platform::Clock& clock, Callback onRefresh) : clock_(clock), onRefresh_(std::move(onRefresh)) {}
    void refresh(const platform::Video& video, uint64_t) override { onRefresh_(video, clock_.refreshNumber()); }

private:
    const platform::Clock& clock_;
    Callback onRefresh_;
};

// A sound card with the music already playing as far as the scenes can tell: its order is whatever
// `order` returns; startMusic calls are counted with the refresh at which they came.
struct ScriptedMusicCard final : platform::SoundCard {
    std::function<uint8_t()> order = [] { return uint8_t(0); };
    std::function<void()> onStartMusic = [] {};
    int startMusicCalls = 0;

    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {
        ++startMusicCalls;
        onStartMusic();
    }
    void stopMusic() override {}
    uint8_t currentOrder() override { return order(); }
};

struct SceneHarness {
    explicit SceneHarness(resources::ProgramId id = resources::ProgramId::PartOne,
                          std::string dataDirectory = KALMORA_BINARY_DIR);
    platform::Machine& machine() { return program.machine(); }
    show::ProgramVars& vars() { return program.vars(); }
    uint64_t refreshNumber() { return machine().clock().refreshNumber(); }
    uint32_t showTimeMs() { return machine().showTimeMs(); }

    // Display hashes at the first refresh at or after each of `timesMs` (show times).
    void hashAt(std::vector<uint32_t> timesMs);
    // Turns the sound on with a scripted card (soundActive set, a driver loaded).
    ScriptedMusicCard& soundOn();

    TestProgram program;
    std::vector<uint64_t> hashes;

private:
    std::vector<uint32_t> hashTimesMs_;
};

}  // namespace testing_support
