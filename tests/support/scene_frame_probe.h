// Scene tests: a program prepared as a main routine leaves it for its scenes (sine table, mode 13h,
// FrameBuffer as DrawTarget, 60 Hz ticks, the engine's shared buffers), and a display that keeps a
// hash of what the screen shows (video memory and colour table) at chosen show times.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/sound_card.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/program.h"
#include "show/timer.h"

namespace testing_support {

// FNV-1a over the 64000 shown pixels and the 256 colours.
inline uint64_t screenHash(const platform::Video& video) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < 64000; ++i) add(video.memory()[i]);
    for (const platform::Rgb666& c : video.colours()) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    return h;
}

// Keeps the screen hash (and a copy of the pixels) at the first refresh at or after each time.
class FrameProbe final : public platform::Display {
public:
    explicit FrameProbe(std::vector<uint32_t> timesMs, const platform::Clock& clock)
        : timesMs_(std::move(timesMs)), clock_(clock) {}
    void refresh(const platform::Video& video, uint64_t) override {
        ++refreshes_;
        while (next_ < timesMs_.size() && clock_.milliseconds() >= timesMs_[next_]) {
            hashes_[timesMs_[next_]] = screenHash(video);
            pixels_[timesMs_[next_]].assign(video.memory(), video.memory() + 64000);
            ++next_;
        }
    }
    const std::map<uint32_t, uint64_t>& hashes() const { return hashes_; }
    const std::vector<uint8_t>& pixelsAt(uint32_t timeMs) { return pixels_[timeMs]; }
    uint64_t refreshes() const { return refreshes_; }

private:
    std::vector<uint32_t> timesMs_;
    const platform::Clock& clock_;
    size_t next_ = 0;
    uint64_t refreshes_ = 0;
    std::map<uint32_t, uint64_t> hashes_;
    std::map<uint32_t, std::vector<uint8_t>> pixels_;
};

inline FrameProbe& addFrameProbe(platform::Machine& machine, std::vector<uint32_t> timesMs) {
    auto probe = std::make_unique<FrameProbe>(std::move(timesMs), machine.clock());
    FrameProbe& ref = *probe;
    machine.addDisplay(std::move(probe));
    return ref;
}

// A sound card whose music reaches each order at a given show time: {timeMs, order} pairs in
// ascending time (order 0 before the first). Installed with the sound on, as after a start-up.
class TimedOrderCard final : public platform::SoundCard {
public:
    explicit TimedOrderCard(std::vector<std::pair<uint32_t, uint8_t>> orders) : orders_(std::move(orders)) {}
    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override {}
    void stopMusic() override {}
    uint8_t currentOrder() override {
        uint8_t order = 0;
        for (const auto& [ms, o] : orders_) {
            if (nowMs_ >= ms) order = o;
        }
        return order;
    }
    void advanceTo(uint64_t cycles) override { nowMs_ = uint32_t(cycles * 1000 / platform::TimerInputHz); }

private:
    std::vector<std::pair<uint32_t, uint8_t>> orders_;
    uint32_t nowMs_ = 0;
};

inline void useScriptedMusic(platform::Machine& machine, std::vector<std::pair<uint32_t, uint8_t>> orders) {
    machine.setSoundCard(std::make_unique<TimedOrderCard>(std::move(orders)));
    show::ProgramVars& p = show::program();
    p.soundKit.driverLoaded = true;
    p.soundActive = 1;
}

// What a main routine has set up when it calls a scene; `sortEntries` 0 leaves the depth-sort
// buffer out.
inline void prepareSceneProgram(int32_t sortEntries) {
    show::ProgramVars& p = show::program();
    resources::computeResourceTotal();
    resources::loadSineTable();
    gfx::setGraphicsMode();
    gfx::allocPicture(p.FrameBuffer, 320, 200);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    if (sortEntries > 0) engine3d::allocDepthSortBuffer(sortEntries);
    engine3d::initTextureEdgeTable();
    p.gouraudLighting = 1;
    show::startTimer(60);
}

}  // namespace testing_support
