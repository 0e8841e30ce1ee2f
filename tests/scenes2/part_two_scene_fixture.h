// tests/scenes2/part_two_scene_fixture.h — a clean part-two program on a headless virtual-time
// machine with the built packs, set up as the main routine leaves it before a scene: sine table,
// mode 13h, the FrameBuffer as the DrawTarget, the timer at 60 Hz, the texture edge table and a
// depth-sort buffer. A scripted sound card lets a test say which music order is playing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/sound_card.h"
#include "resources/sine_table.h"
#include "show/fatal.h"
#include "show/program.h"
#include "show/timer.h"
#include "tests/support/test_program.h"

namespace scenes2_test {

// A sound card whose music order is whatever `order(showTimeMs)` says.
class SetOrderCard final : public platform::SoundCard {
public:
    explicit SetOrderCard(std::function<uint8_t()> order) : order_(std::move(order)) {}
    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override { return order_(); }

private:
    std::function<uint8_t()> order_;
};

class PartTwoSceneTest : public ::testing::Test {
public:
    explicit PartTwoSceneTest(int32_t depthSortEntries = 2600)
        : program_(resources::ProgramId::PartTwo, KALMORA_BINARY_DIR) {
        resources::loadSineTable();
        gfx::setGraphicsMode();
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        show::startTimer(60);
        engine3d::initTextureEdgeTable();
        if (depthSortEntries > 0) engine3d::allocDepthSortBuffer(depthSortEntries);
    }

    platform::Machine& machine() { return program_.machine(); }

    // Sound on, with the music order given by `order` (read at every query).
    void playMusic(std::function<uint8_t()> order) {
        machine().setSoundCard(std::make_unique<SetOrderCard>(std::move(order)));
        show::program().soundKit.driverLoaded = true;
        show::program().soundActive = 1;
    }

    // Ticks of the running timer (the scene may have changed its rate).
    static uint32_t ticks() { return show::program().TickCounter.load(); }

    // FNV-1a over the 64000 bytes of the screen and the 256 DAC entries: what the viewer sees.
    uint64_t screenHash() {
        uint64_t h = 1469598103934665603ull;
        auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
        const uint8_t* screen = machine().video().memory();
        for (int i = 0; i < gfx::ScreenBytes; ++i) add(screen[i]);
        for (const platform::Rgb666& c : machine().video().colours()) {
            add(c.r), add(c.g), add(c.b);
        }
        return h;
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

private:
    testing_support::TestProgram program_;
};

}  // namespace scenes2_test
