// tests/scenes2/part2_scene_fixture.h — a clean part-two program on a headless virtual-time machine
// with the built packs, set up as the part-two sequence leaves it before a scene (sine table, mode
// 13h, FrameBuffer as the DrawTarget, timer at 60 Hz, the engine's shared buffers), plus a sound
// card whose music order the test scripts and a display that takes hashes of chosen frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "platform/display.h"
#include "platform/sound_card.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/program.h"
#include "show/timer.h"
#include "tests/support/test_program.h"

namespace scenes2_test {

// A card that plays nothing and reports the order the test gives, as a function of TickCounter.
struct ScriptedOrderCard : platform::SoundCard {
    std::function<uint8_t(uint32_t tick)> order = [](uint32_t) { return uint8_t(0); };
    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override { return order(show::program().TickCounter.load()); }
};

// Video memory (the 64000 shown bytes) and colour table, FNV-1a.
inline uint64_t screenHash(const platform::Video& video) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int i = 0; i < 64000; ++i) add(video.memory()[i]);
    for (const platform::Rgb666& c : video.colours()) add(c.r), add(c.g), add(c.b);
    return h;
}

// Hashes and copies the display at the first refresh at or after each chosen tick, and keeps the
// colour table shown at every tick.
struct SnapshotDisplay : platform::Display {
    std::map<uint32_t, uint64_t> hashes;  // chosen tick -> hash (filled in when reached)
    std::map<uint32_t, std::vector<uint8_t>> screens;  // chosen tick -> the 64000 shown bytes
    std::map<uint32_t, platform::ColourTable> coloursAt;
    void refresh(const platform::Video& video, uint64_t) override {
        const uint32_t tick = show::program().TickCounter.load();
        coloursAt[tick] = video.colours();
        for (auto& [at, hash] : hashes) {
            if (hash != 0 || tick < at) continue;
            hash = screenHash(video);
            screens[at].assign(video.memory(), video.memory() + 64000);
        }
    }
};

class PartTwoScene : public ::testing::Test {
protected:
    PartTwoScene() : program_(resources::ProgramId::PartTwo, KALMORA_BINARY_DIR) {
        resources::computeResourceTotal();
        auto display = std::make_unique<SnapshotDisplay>();
        display_ = display.get();
        program_.machine().addDisplay(std::move(display));
        resources::loadSineTable();
        gfx::setGraphicsMode();
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        show::startTimer(60);
    }

    // The shared buffers the part-two sequence allocates before the road.
    void allocEngineBuffers() {
        engine3d::initTextureEdgeTable();
        engine3d::allocDepthSortBuffer(2600);
    }

    // Sound on, with the music order the script gives.
    ScriptedOrderCard& musicOrders(std::function<uint8_t(uint32_t)> order) {
        auto card = std::make_unique<ScriptedOrderCard>();
        card->order = std::move(order);
        ScriptedOrderCard& ref = *card;
        program_.machine().setSoundCard(std::move(card));
        show::ProgramVars& p = show::program();
        p.soundKit.driverLoaded = true;
        p.soundActive = 1;
        return ref;
    }

    void snapshotAt(uint32_t tick) { display_->hashes[tick] = 0; }
    uint64_t snapshot(uint32_t tick) const { return display_->hashes.at(tick); }
    const std::vector<uint8_t>& screenAt(uint32_t tick) const { return display_->screens.at(tick); }
    size_t liveBlocks() { return program_.machine().memory().liveBlocks(); }
    uint32_t tick() const { return show::program().TickCounter.load(); }
    const platform::ColourTable& colours() { return program_.machine().video().colours(); }
    const uint8_t* screen() { return program_.machine().video().memory(); }
    SnapshotDisplay& display() { return *display_; }

    testing_support::TestProgram program_;
    SnapshotDisplay* display_ = nullptr;
};

// The colour table a palette gives at `level` of `max` (as a palette-level write makes it).
inline platform::ColourTable levelColours(const uint8_t* palette, int32_t level, int32_t max) {
    platform::ColourTable t{};
    for (int i = 0; i < 256; ++i) {
        auto c = [&](int k) { return uint8_t((int32_t(palette[3 * i + k]) * level / max) >> 2); };
        t[size_t(i)] = {c(0), c(1), c(2)};
    }
    return t;
}

}  // namespace scenes2_test
