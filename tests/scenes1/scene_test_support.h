// tests/scenes1/scene_test_support.h — what the part-one scene tests share: a clean part-one program
// on the built packs, set up as the main routine leaves it for a scene (sine table, mode 13h,
// FrameBuffer as DrawTarget, tick timer at 60 Hz); a sound card whose music order follows the tick
// counter; and a display that takes a hash of the screen (video memory and colour table) at chosen
// ticks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

namespace scenes1_test {

// FNV-1a over the 64000 shown bytes of video memory and the 256 colours.
inline uint64_t screenHash(const platform::Video& video) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < 64000; ++i) hash = (hash ^ video.memory()[i]) * 1099511628211ull;
    for (const auto& c : video.colours()) hash = (hash ^ uint64_t(c.r << 16 | c.g << 8 | c.b)) * 1099511628211ull;
    return hash;
}

// Keeps the screen hash of the first refresh at or after each chosen tick of TickCounter.
class TickProbe final : public platform::Display {
public:
    explicit TickProbe(std::vector<uint32_t> ticks) : ticks_(std::move(ticks)) {}
    void refresh(const platform::Video& video, uint64_t) override {
        if (!show::programRunning()) return;
        const uint32_t now = show::program().TickCounter.load();
        for (uint32_t t : ticks_) {
            if (now >= t && !hashes_.count(t)) hashes_[t] = screenHash(video);
        }
    }
    std::optional<uint64_t> at(uint32_t tick) const {
        auto it = hashes_.find(tick);
        return it == hashes_.end() ? std::nullopt : std::optional<uint64_t>(it->second);
    }

private:
    std::vector<uint32_t> ticks_;
    std::map<uint32_t, uint64_t> hashes_;
};

// Music whose order is a function of TickCounter.
class TickOrderCard final : public platform::SoundCard {
public:
    explicit TickOrderCard(std::function<uint8_t(uint32_t)> orderAt) : orderAt_(std::move(orderAt)) {}
    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override { return orderAt_(show::program().TickCounter.load()); }

private:
    std::function<uint8_t(uint32_t)> orderAt_;
};

class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(std::string dataDirectory = KALMORA_BINARY_DIR) : program_(resources::ProgramId::PartOne, std::move(dataDirectory)) {
        show::ProgramVars& p = program_.vars();
        resources::computeResourceTotal();
        resources::loadSineTable();
        gfx::setGraphicsMode();
        if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) throw std::runtime_error("no frame buffer");
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        show::startTimer(60);
    }

    platform::Machine& machine() { return program_.machine(); }
    show::ProgramVars& vars() { return program_.vars(); }

    // The sound is on and the music's order follows the tick counter.
    void playMusic(std::function<uint8_t(uint32_t)> orderAt) {
        machine().setSoundCard(std::make_unique<TickOrderCard>(std::move(orderAt)));
        vars().soundKit.driverLoaded = true;
        vars().soundActive = 1;
    }

    TickProbe& probeAt(std::vector<uint32_t> ticks) {
        auto probe = std::make_unique<TickProbe>(std::move(ticks));
        TickProbe& ref = *probe;
        machine().addDisplay(std::move(probe));
        return ref;
    }

    // Runs `scene`; the message of the fatal exit when it ended the program.
    static std::optional<std::string> fatalMessageOf(const std::function<void()>& scene) {
        try {
            scene();
        } catch (const show::ProgramExit& exit) {
            return exit.printed;
        }
        return std::nullopt;
    }

    testing_support::TestProgram program_;
};

}  // namespace scenes1_test
