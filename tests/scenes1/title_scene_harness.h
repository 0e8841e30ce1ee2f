// tests/scenes1/title_scene_harness.h — what the scenes on the title picture need to run alone in
// a test: a part-one program on the built packs with what the main routine prepares (sine table,
// mode 13h, FrameBuffer as DrawTarget, 60 Hz ticks, the depth-sort buffer, "titulo3.fgd" in
// scenePicture), a sound card that plays no music but reports the orders a test schedules, and a
// display that hashes video memory and colour table when chosen ticks are reached.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/depth_sort.h"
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

namespace title_scene_test {

// Orders as a function of the ticks counted so far; `onQuery` runs at every query (a test can
// make time jump there, as a slow machine would).
struct ScheduledOrderCard : platform::SoundCard {
    std::function<uint8_t(uint32_t ticks)> orderAt = [](uint32_t) { return uint8_t(0); };
    std::function<void()> onQuery;
    uint64_t queries = 0;

    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override {
        ++queries;
        if (onQuery) onQuery();
        return orderAt(show::program().TickCounter.load());
    }
};

// FNV-1a over video memory (the 64000 shown bytes) and the colour table.
inline uint64_t screenHash(const platform::Video& video) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int i = 0; i < gfx::ScreenBytes; ++i) mix(video.memory()[i]);
    for (const platform::Rgb666& c : video.colours()) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
    }
    return h;
}

// Hashes the display at the first refresh at or after each chosen tick count.
struct TickHashProbe : platform::Display {
    std::vector<uint32_t> ticks;
    std::map<uint32_t, uint64_t> hashes;
    void refresh(const platform::Video& video, uint64_t) override {
        const uint32_t now = show::program().TickCounter.load();
        for (uint32_t t : ticks) {
            if (now >= t && !hashes.count(t)) hashes[t] = screenHash(video);
        }
    }
};

class TitleSceneTest : public ::testing::Test {
protected:
    TitleSceneTest() : program_(resources::ProgramId::PartOne, KALMORA_BINARY_DIR) {
        auto probe = std::make_unique<TickHashProbe>();
        probe_ = probe.get();
        program_.machine().addDisplay(std::move(probe));
        show::ProgramVars& p = program_.vars();
        resources::computeResourceTotal();
        resources::loadSineTable();
        gfx::setGraphicsMode();
        if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) throw std::runtime_error("no frame buffer");
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        show::startTimer(60);
        engine3d::allocDepthSortBuffer(3000);
        p.gouraudLighting = 1;
        gfx::loadPicture(p.scenePicture, "titulo3.fgd", 12);
    }

    show::ProgramVars& vars() { return program_.vars(); }
    platform::Machine& machine() { return program_.machine(); }
    uint32_t ticks() { return vars().TickCounter.load(); }

    // Sound on, with the orders the returned card is told to report.
    ScheduledOrderCard& useScheduledMusic() {
        auto card = std::make_unique<ScheduledOrderCard>();
        ScheduledOrderCard& ref = *card;
        machine().setSoundCard(std::move(card));
        vars().soundKit.driverLoaded = true;
        vars().soundActive = 1;
        return ref;
    }

    // Frames presented while `body` runs.
    template <typename Body>
    uint32_t framesPresented(Body&& body) {
        machine().beginScene(1, 1, "probe");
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

    testing_support::TestProgram program_;
    TickHashProbe* probe_ = nullptr;
};

}  // namespace title_scene_test
