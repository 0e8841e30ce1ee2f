/*
 * Prepares a program to run a scene and records hashes of the screen at chosen show times. The
 * constructor sets up graphics, tables and ticks, then adds a display probe that fills hashes from
 * the times hashAt stores. The length of hashes doubles as the index of the next time due.
 */
#include "tests/support/scene_harness.h"

#include <algorithm>
#include <memory>

#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/timer.h"

namespace testing_support {

uint64_t screenHash(const platform::Video& video) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < 64000; ++i) mix(video.memory()[i]);
    for (const platform::Rgb666& c : video.colours()) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
    }
    return h;
}

SceneHarness::SceneHarness(resources::ProgramId id, std::string dataDirectory)
    : program(id, std::move(dataDirectory)) {
    show::ProgramVars& p = vars();
    resources::computeResourceTotal();
    resources::loadSineTable();
    gfx::setGraphicsMode();
    gfx::allocPicture(p.FrameBuffer, 320, 200);
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    show::startTimer(60);
    const platform::Clock& clock = machine().clock();
    machine().addDisplay(std::make_unique<ScreenProbe>(clock, [this, &clock](const platform::Video& video, uint64_t) {
        const uint32_t nowMs = uint32_t(clock.now() * 1000 / platform::TimerInputHz);
        // One refresh may serve several times: with 100 and 110 pending, a refresh at 116 ms
        // stores the same hash twice.
        while (hashes.size() < hashTimesMs_.size() && hashTimesMs_[hashes.size()] <= nowMs) {
            hashes.push_back(screenHash(video));
        }
    }));
}

void SceneHarness::hashAt(std::vector<uint32_t> timesMs) {
    // The probe looks only at the next time, so a later time placed first would hold back earlier
    // ones.
    std::sort(timesMs.begin(), timesMs.end());
    hashTimesMs_ = std::move(timesMs);
    hashes.clear();
}

ScriptedMusicCard& SceneHarness::soundOn() {
    auto card = std::make_unique<ScriptedMusicCard>();
    ScriptedMusicCard& ref = *card;
    machine().setSoundCard(std::move(card));
    vars().soundActive = 1;
    vars().soundKit.driverLoaded = true;
    return ref;
}

}  // namespace testing_support
