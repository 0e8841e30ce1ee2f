// tests/scenes2/ending_scenes_fixture.h — a part-two program as the main routine leaves it for its
// last scenes (built packs, sine table, mode 13h, FrameBuffer as the DrawTarget, 60 Hz timer,
// texture edge table), a sound card whose music order follows the tick counter, and a display that
// fingerprints video memory and colour table at chosen ticks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/display.h"
#include "platform/sound_card.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/fatal.h"
#include "show/program.h"
#include "show/timer.h"
#include "tests/support/test_program.h"

namespace ending_scenes {

// FNV-1a over the 64000 pixels of video memory and the 256 colours.
inline uint64_t frameFingerprint(const platform::Video& video) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int i = 0; i < 64000; ++i) add(video.memory()[i]);
    for (const platform::Rgb666& c : video.colours()) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    return h;
}

// Fingerprints the first refresh at or after each chosen TickCounter value.
class TickFingerprints final : public platform::Display {
public:
    explicit TickFingerprints(std::vector<uint32_t> ticks) : ticks_(std::move(ticks)) {}
    void refresh(const platform::Video& video, uint64_t) override {
        const uint32_t now = show::program().TickCounter.load();
        while (next_ < ticks_.size() && now >= ticks_[next_]) {
            taken_[ticks_[next_]] = frameFingerprint(video);
            ++next_;
        }
    }
    const std::map<uint32_t, uint64_t>& taken() const { return taken_; }

private:
    std::vector<uint32_t> ticks_;
    size_t next_ = 0;
    std::map<uint32_t, uint64_t> taken_;
};

// Music that reaches each listed order at the listed TickCounter value (the list ascending).
class TickedMusicCard final : public platform::SoundCard {
public:
    explicit TickedMusicCard(std::vector<std::pair<uint32_t, uint8_t>> schedule) : schedule_(std::move(schedule)) {}
    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override {
        const uint32_t now = show::program().TickCounter.load();
        uint8_t order = 0;
        for (const auto& [tick, o] : schedule_) {
            if (now >= tick) order = o;
        }
        return order;
    }

private:
    std::vector<std::pair<uint32_t, uint8_t>> schedule_;
};

class EndingSceneTest : public ::testing::Test {
protected:
    EndingSceneTest() : program_(resources::ProgramId::PartTwo, KALMORA_BINARY_DIR) {
        show::ProgramVars& p = program_.vars();
        resources::computeResourceTotal();
        resources::loadSineTable();
        gfx::setGraphicsMode();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        show::startTimer(60);
        engine3d::initTextureEdgeTable();
    }

    platform::Machine& machine() { return program_.machine(); }
    show::ProgramVars& vars() { return program_.vars(); }

    // The music plays on a card that reaches the given orders at the given ticks.
    void playMusic(std::vector<std::pair<uint32_t, uint8_t>> schedule) {
        machine().setSoundCard(std::make_unique<TickedMusicCard>(std::move(schedule)));
        vars().soundKit.driverLoaded = true;
        vars().soundActive = 1;
    }

    TickFingerprints& fingerprintAt(std::vector<uint32_t> ticks) {
        auto display = std::make_unique<TickFingerprints>(std::move(ticks));
        TickFingerprints& d = *display;
        machine().addDisplay(std::move(display));
        return d;
    }

    // Frames presented while `body` runs.
    template <typename Body>
    uint32_t framesPresentedBy(Body&& body) {
        machine().beginScene(2, 99, "test");
        body();
        machine().endScene();
        return machine().sceneLog().scenes().back().frames;
    }

    template <typename Body>
    static std::string fatalMessageOf(Body&& body) {
        try {
            body();
        } catch (const show::ProgramExit& e) {
            return e.printed;
        }
        return "";
    }

    const uint8_t* screen() { return machine().video().memory(); }

private:
    testing_support::TestProgram program_;
};

}  // namespace ending_scenes
