// tests/support/scene_fixture.h — a scene run alone in a test, on a headless machine in virtual time.
//
// SceneProgram: a clean part-one or part-two program (built packs, or a folder of the test's own),
// set up as the main routine leaves it before its scenes: resource total, sine table, mode 13h,
// FrameBuffer as the DrawTarget, ticks at 60 Hz, and in part one the Gouraud lighting on. What the
// main routine gives only some scenes (depth-sort buffer, texture edge table) a test asks for in
// SceneSetUp.
// ScriptedMusicCard: the sound on, as after a start-up, with a card that plays nothing and reports
// the music order the test scripts: set directly, scheduled by tick or by show time, or any
// function the test gives.
// SceneDisplay: every SceneProgram has one. It keeps snapshots (platform::displayHash and the shown
// pixels) at the first refresh at or after chosen ticks or show times, and calls the
// test's watchers at every refresh.
// SceneTest: the gtest fixture that is a SceneProgram. levelColours: what a palette fade shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/machine.h"
#include "platform/scene_log.h"
#include "platform/sound_card.h"
#include "platform/video.h"
#include "show/program.h"
#include "tests/support/fatal_message.h"
#include "tests/support/test_program.h"

namespace testing_support {

// {moment, order} pairs in ascending moments: the order from that moment on (0 before the first).
using OrderSchedule = std::vector<std::pair<uint32_t, uint8_t>>;

class ScriptedMusicCard final : public platform::SoundCard {
public:
    void setOrder(uint8_t order);
    // Any script (it may read the clock, the tick counter or the scene's own start).
    void orderBy(std::function<uint8_t()> order) { order_ = std::move(order); }
    void scheduleByTick(OrderSchedule schedule);
    void scheduleByShowTime(OrderSchedule schedule);  // show time in milliseconds

    // Runs at every query before the order is read (a test can make time jump there).
    std::function<void()> onQuery;
    // Whether the music has played through its end (never, unless the test says).
    std::function<bool()> ended = [] { return false; };
    std::function<void()> onStartMusic;
    uint64_t queries() const { return queries_; }
    int startMusicCalls() const { return startMusicCalls_; }

    int openDevice() override { return 0; }
    void closeDevice() override {}
    int loadModule(std::span<const uint8_t>) override { return 0; }
    void freeModule() override {}
    void startOutput(int) override {}
    void stopOutput() override {}
    void startMusic() override;
    void stopMusic() override {}
    uint8_t currentOrder() override;
    bool musicEnded() override { return ended(); }

private:
    std::function<uint8_t()> order_ = [] { return uint8_t(0); };
    uint64_t queries_ = 0;
    int startMusicCalls_ = 0;
};

// Puts a fresh scripted card into `machine` and turns the sound on in `vars` (a driver loaded).
ScriptedMusicCard& playScriptedMusic(platform::Machine& machine, show::ProgramVars& vars);

struct Snapshot {
    uint64_t hash = 0;  // platform::displayHash
    std::vector<uint8_t> pixels;  // the 64000 shown bytes
};

class SceneDisplay final : public platform::Display {
public:
    using Watcher = std::function<void(const platform::Video&)>;
    explicit SceneDisplay(const platform::Clock& clock) : clock_(clock) {}

    // Snapshots at the first refresh at or after each TickCounter value, or each show time (ms).
    void snapshotAtTicks(const std::vector<uint32_t>& ticks);
    void snapshotAtShowTimes(const std::vector<uint32_t>& timesMs);
    // The hashes taken so far, by the moment asked for.
    std::map<uint32_t, uint64_t> tickHashes() const { return hashesOf(atTicks_); }
    std::map<uint32_t, uint64_t> showTimeHashes() const { return hashesOf(atShowTimes_); }
    // The snapshot of a moment asked for; throws when it was not reached.
    const Snapshot& atTick(uint32_t tick) const { return taken(atTicks_, tick, "tick"); }
    const Snapshot& atShowTime(uint32_t ms) const { return taken(atShowTimes_, ms, "show time"); }

    void watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }

    void refresh(const platform::Video& video, uint64_t cycles) override;

private:
    struct Moments {
        std::map<uint32_t, Snapshot> taken;
        std::vector<uint32_t> pending;  // ascending
    };
    static void ask(Moments& moments, const std::vector<uint32_t>& at);
    static void take(Moments& moments, uint32_t now, const platform::Video& video);
    static std::map<uint32_t, uint64_t> hashesOf(const Moments& moments);
    static const Snapshot& taken(const Moments& moments, uint32_t at, const char* what);

    const platform::Clock& clock_;
    Moments atTicks_, atShowTimes_;
    std::vector<Watcher> watchers_;
};

struct SceneSetUp {
    resources::ProgramId program = resources::ProgramId::PartOne;
    std::string dataDirectory = KALMORA_BINARY_DIR;
    int32_t depthSortEntries = 0;  // the depth-sort buffer's entries (0: none)
    bool textureEdgeTable = false;
};

class SceneProgram {
public:
    explicit SceneProgram(SceneSetUp setUp = {});

    platform::Machine& machine() { return program_.machine(); }
    show::ProgramVars& vars() { return program_.vars(); }
    SceneDisplay& display() { return *display_; }
    uint32_t ticks() { return vars().TickCounter.load(); }
    uint32_t showTimeMs() { return machine().showTimeMs(); }
    uint64_t refreshNumber() { return machine().clock().refreshNumber(); }

    // A fresh scripted card with the sound on (replacing any card before).
    ScriptedMusicCard& playMusic() { return playScriptedMusic(machine(), vars()); }

    // Runs `scene` between scene marks; its record (frames presented, start and end).
    platform::SceneRecord runMarked(const std::function<void()>& scene);
    uint32_t framesPresented(const std::function<void()>& scene) { return runMarked(scene).frames; }
    // Runs `scene`; the display hashes at the first refresh at or after each of `msAfterStart` (show
    // time from the call on), by those times.
    std::map<uint32_t, uint64_t> hashesWhileRunning(const std::function<void()>& scene,
                                                    const std::vector<uint32_t>& msAfterStart);

private:
    TestProgram program_;
    SceneDisplay* display_ = nullptr;
};

// The colour table a palette gives at `level` of `max`, as a palette-level write makes it.
platform::ColourTable levelColours(const uint8_t* palette, int32_t level, int32_t max);

class SceneTest : public ::testing::Test, public SceneProgram {
protected:
    explicit SceneTest(SceneSetUp setUp = {}) : SceneProgram(std::move(setUp)) {}
};

}  // namespace testing_support
