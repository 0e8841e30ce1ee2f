/*
 * Sets up a program for running one scene, scripts the music order that scene sees, and records
 * what the screen shows. The constructor attaches the display before graphics mode and the timer
 * start. From then on, each refresh compares the tick counter and the clock with the moments still
 * pending and stores the picture under those reached. Moments must therefore be asked for before
 * the scene runs, and results read afterwards.
 */
#include "tests/support/scene_fixture.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine3d/depth_sort.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/timer.h"

namespace testing_support {

namespace {

// The last pair reached wins, so the pairs must ascend: with {100, 3} and {200, 5}, 99 gives 0,
// 150 gives 3 and 200 gives 5.
uint8_t scheduledOrder(const OrderSchedule& schedule, uint32_t now) {
    uint8_t order = 0;
    for (const auto& [at, o] : schedule) {
        if (now >= at) order = o;
    }
    return order;
}

}  // namespace

void ScriptedMusicCard::setOrder(uint8_t order) {
    order_ = [order] { return order; };
}

// The closure owns the schedule and reads the tick counter anew at each query.
void ScriptedMusicCard::scheduleByTick(OrderSchedule schedule) {
    order_ = [schedule = std::move(schedule)] {
        return scheduledOrder(schedule, show::program().TickCounter.load());
    };
}

void ScriptedMusicCard::scheduleByShowTime(OrderSchedule schedule) {
    order_ = [schedule = std::move(schedule)] { return scheduledOrder(schedule, show::machine().showTimeMs()); };
}

void ScriptedMusicCard::startMusic() {
    ++startMusicCalls_;
    if (onStartMusic) onStartMusic();
}

// The count rises before the hook runs, so a hook that reads queries() finds the current query
// included.
uint8_t ScriptedMusicCard::currentOrder() {
    ++queries_;
    if (onQuery) onQuery();
    return order_();
}

// The machine takes ownership of the card; the reference is taken before the move and holds for as
// long as the machine keeps that card.
ScriptedMusicCard& playScriptedMusic(platform::Machine& machine, show::ProgramVars& vars) {
    auto card = std::make_unique<ScriptedMusicCard>();
    ScriptedMusicCard& ref = *card;
    machine.setSoundCard(std::move(card));
    vars.soundKit.driverLoaded = true;
    vars.soundActive = 1;
    return ref;
}

void SceneDisplay::snapshotAtTicks(const std::vector<uint32_t>& ticks) { ask(atTicks_, ticks); }

void SceneDisplay::snapshotAtShowTimes(const std::vector<uint32_t>& timesMs) { ask(atShowTimes_, timesMs); }

void SceneDisplay::refresh(const platform::Video& video, uint64_t) {
    // Refreshes outside a running program (none is set up yet, or it is gone) have no ticks.
    if (show::programRunning()) take(atTicks_, show::program().TickCounter.load(), video);
    take(atShowTimes_, clock_.milliseconds(), video);
    // Watchers run last, so they can already read a snapshot taken at this same refresh.
    for (const Watcher& watcher : watchers_) watcher(video);
}

// Sorted again after each request, because take() stops at the first moment not yet reached.
void SceneDisplay::ask(Moments& moments, const std::vector<uint32_t>& at) {
    moments.pending.insert(moments.pending.end(), at.begin(), at.end());
    std::sort(moments.pending.begin(), moments.pending.end());
}

// One refresh can serve several moments: with 10, 20 and 30 pending and now at 25, this picture is
// stored under 10 and 20, and 30 stays pending.
void SceneDisplay::take(Moments& moments, uint32_t now, const platform::Video& video) {
    size_t reached = 0;
    while (reached < moments.pending.size() && moments.pending[reached] <= now) {
        Snapshot& s = moments.taken[moments.pending[reached]];
        s.hash = platform::displayHash(video);
        s.pixels.assign(video.memory(), video.memory() + platform::ScreenWidth * platform::ScreenHeight);
        ++reached;
    }
    moments.pending.erase(moments.pending.begin(), moments.pending.begin() + long(reached));
}

std::map<uint32_t, uint64_t> SceneDisplay::hashesOf(const Moments& moments) {
    std::map<uint32_t, uint64_t> hashes;
    for (const auto& [at, s] : moments.taken) hashes[at] = s.hash;
    return hashes;
}

const Snapshot& SceneDisplay::taken(const Moments& moments, uint32_t at, const char* what) {
    const auto it = moments.taken.find(at);
    if (it == moments.taken.end()) throw std::out_of_range(std::string("no snapshot at ") + what + " " + std::to_string(at));
    return it->second;
}

// Moving dataDirectory out leaves the other fields of setUp intact, so the body may still read
// them.
SceneProgram::SceneProgram(SceneSetUp setUp) : program_(setUp.program, std::move(setUp.dataDirectory)) {
    auto display = std::make_unique<SceneDisplay>(machine().clock());
    display_ = display.get();
    machine().addDisplay(std::move(display));

    show::ProgramVars& p = vars();
    resources::computeResourceTotal();
    if (setUp.program == resources::ProgramId::PartOne) p.gouraudLighting = 1;
    resources::loadSineTable();
    gfx::setGraphicsMode();
    if (!gfx::allocPicture(p.FrameBuffer, 320, 200)) throw std::runtime_error("no room for the frame buffer");
    gfx::setDrawTarget(p.FrameBuffer.pixels);
    show::startTimer(60);
    if (setUp.textureEdgeTable) engine3d::initTextureEdgeTable();
    if (setUp.depthSortEntries > 0) engine3d::allocDepthSortBuffer(setUp.depthSortEntries);
}

platform::ColourTable levelColours(const uint8_t* palette, int32_t level, int32_t max) {
    platform::ColourTable t{};
    for (size_t i = 0; i < t.size(); ++i) {
        // Scales first, then drops two bits: 255 at level 32 of 64 gives 127, then 31. max must
        // not be 0.
        auto c = [&](size_t k) { return uint8_t((int32_t(palette[3 * i + k]) * level / max) >> 2); };
        t[i] = {c(0), c(1), c(2)};
    }
    return t;
}

platform::SceneRecord SceneProgram::runMarked(const std::function<void()>& scene) {
    machine().beginScene(vars().id == resources::ProgramId::PartOne ? 1 : 2, 0, "test");
    scene();
    machine().endScene();
    return machine().sceneLog().scenes().back();
}

// Show times are absolute, so with a start of 5000 the request for 100 waits for 5100 and comes
// back under 100. A moment the scene did not reach is absent from the result.
std::map<uint32_t, uint64_t> SceneProgram::hashesWhileRunning(const std::function<void()>& scene,
                                                              const std::vector<uint32_t>& msAfterStart) {
    const uint32_t start = showTimeMs();
    std::vector<uint32_t> at;
    for (uint32_t ms : msAfterStart) at.push_back(start + ms);
    display().snapshotAtShowTimes(at);
    scene();
    const std::map<uint32_t, uint64_t> taken = display().showTimeHashes();
    std::map<uint32_t, uint64_t> hashes;
    for (uint32_t ms : msAfterStart) {
        if (const auto it = taken.find(start + ms); it != taken.end()) hashes[ms] = it->second;
    }
    return hashes;
}

}  // namespace testing_support
