// The viewer's keys through the machine's own interface: a display that plays the viewer, issuing
// commands at chosen scenes. Pausing stops the show (clock, ticks, music) and it goes on where it
// stood; the next and the previous scene are what the full show has there, with the music from that
// point; in virtual time the keys change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal_guard.h"
#include "show/main_routines.h"
#include "show/program.h"

namespace {

using platform::ViewerCommand;

// What the display saw at the first refresh at or after a scene's start.
struct SceneStart {
    std::string scene;
    uint64_t hash = 0;
    int order = -1;
    friend bool operator==(const SceneStart&, const SceneStart&) = default;
};

std::ostream& operator<<(std::ostream& out, const SceneStart& s) {
    return out << s.scene << " " << std::hex << s.hash << std::dec << " order " << s.order;
}

// Plays the viewer: at the first refresh of each step's scene (at or after its start) it notes what
// is shown, then issues the step's command; with none, it ends the run. Only real-time refreshes
// count when the run has a scene to start at.
class ViewerScript final : public platform::Display {
public:
    struct Step {
        std::string scene;  // "P.N"
        std::optional<ViewerCommand> then;
    };
    ViewerScript(platform::Machine& machine, std::vector<Step> steps, bool realTimeOnly)
        : machine_(machine), steps_(std::move(steps)), realTimeOnly_(realTimeOnly) {}

    void refresh(const platform::Video& video, uint64_t cycles) override {
        const platform::SceneRecord* r = machine_.sceneLog().current();
        if (next_ >= steps_.size() || !r || (realTimeOnly_ && machine_.clock().mode() != platform::TimeMode::Real)) return;
        const std::string id = std::to_string(r->part) + "." + std::to_string(r->number);
        if (id != steps_[next_].scene || cycles * 1000 / platform::TimerInputHz < r->startMs) return;
        seen.push_back({id, platform::displayHash(video), machine_.soundCard()->currentOrder()});
        pending_ = steps_[next_].then;
        if (!pending_) quit_ = true;
        ++next_;
    }
    void pumpEvents() override {
        if (quit_) throw platform::QuitRequested();
    }
    std::vector<ViewerCommand> takeCommands() override {
        std::vector<ViewerCommand> c;
        if (pending_) c.push_back(*pending_);
        pending_.reset();
        return c;
    }

    std::vector<SceneStart> seen;

private:
    platform::Machine& machine_;
    std::vector<Step> steps_;
    bool realTimeOnly_;
    size_t next_ = 0;
    std::optional<ViewerCommand> pending_;
    bool quit_ = false;
};

platform::MachineOptions showOptions(platform::TimeMode time) {
    platform::MachineOptions o = platform::headlessVirtualOptions(KALMORA_BINARY_DIR);
    o.time = time;
    o.setupAnswers = platform::SetupAnswers{1, -1, 255, 255, 2};  // the UltraSound: with music
    return o;
}

// Part one as the launcher runs it: a jump runs it again from its start.
void runPartOne(platform::Machine& machine) {
    machine.enableSceneJumps();
    for (;;) {
        try {
            show::ProgramRun run(machine, resources::ProgramId::PartOne);
            show::partOneMain();
            return;
        } catch (const platform::SceneJumpRequested& jump) {
            machine.restartAtScene(jump.position);
        } catch (const platform::QuitRequested&) {
            return;
        }
    }
}

TEST(ViewerKeys, NextAndPreviousSceneGiveWhatTheFullShowHasThere) {
    using enum ViewerCommand;
    const std::vector<ViewerScript::Step> steps = {
        {"1.2", NextScene}, {"1.3", PreviousScene}, {"1.2", PreviousScene}, {"1.1", PreviousScene}, {"1.1", std::nullopt}};

    // The full show in virtual time: the keys are there but change nothing.
    platform::Machine full(showOptions(platform::TimeMode::Virtual));
    auto fullScript = std::make_unique<ViewerScript>(full, steps, false);
    ViewerScript& fullSeen = *fullScript;
    full.addDisplay(std::move(fullScript));
    runPartOne(full);
    EXPECT_EQ(full.sceneLog().scenes().size(), 10u) << "virtual time ran part one to its end";
    ASSERT_EQ(fullSeen.seen.size(), 2u);  // 1.2 and 1.3; 1.2 and 1.1 never come again
    const SceneStart clouds = fullSeen.seen[0], vivid = fullSeen.seen[1];

    platform::Machine opening(showOptions(platform::TimeMode::Virtual));
    auto openingScript = std::make_unique<ViewerScript>(opening, std::vector<ViewerScript::Step>{{"1.1", std::nullopt}}, false);
    ViewerScript& openingSeen = *openingScript;
    opening.addDisplay(std::move(openingScript));
    runPartOne(opening);
    ASSERT_EQ(openingSeen.seen.size(), 1u);

    // In real time from the clouds on, the keys jump: each scene is reached by running the show
    // again from its start, and shows what the full show shows there, with the music's order.
    platform::MachineOptions o = showOptions(platform::TimeMode::Real);
    o.startAt = "1.2";
    platform::Machine jumping(o);
    auto script = std::make_unique<ViewerScript>(jumping, steps, true);
    ViewerScript& seen = *script;
    jumping.addDisplay(std::move(script));
    runPartOne(jumping);
    EXPECT_EQ(seen.seen,
              (std::vector<SceneStart>{clouds, vivid, clouds, openingSeen.seen[0], openingSeen.seen[0]}));
    EXPECT_GE(clouds.order, 1) << "the clouds start with the music playing";
}

// Pauses at the clouds' first refresh and resumes after a number of the machine's waits; notes what
// moved meanwhile.
class PauseScript final : public platform::Display {
public:
    explicit PauseScript(platform::Machine& machine) : machine_(machine) {}

    void refresh(const platform::Video&, uint64_t cycles) override {
        ++refreshes_;
        if (phase_ == Phase::Paused) refreshedWhilePaused = true;
        if (phase_ == Phase::Waiting && machine_.clock().mode() == platform::TimeMode::Real) {
            pending_ = ViewerCommand::TogglePause;
            phase_ = Phase::Pausing;
        } else if (phase_ == Phase::Resumed) {
            firstRefreshAfter = platform::refreshAt(cycles);
            phase_ = Phase::Done;
        }
    }
    void pumpEvents() override {
        if (phase_ == Phase::Paused) {
            const platform::StudyStatus s = machine_.studyStatus();
            if (s.showTimeMs != pausedStatus.showTimeMs || s.tickCounter != pausedStatus.tickCounter ||
                s.musicOrder != pausedStatus.musicOrder || s.musicRow != pausedStatus.musicRow) {
                movedWhilePaused = true;
            }
            if (++pausedPumps == 40) {
                pending_ = ViewerCommand::TogglePause;
                phase_ = Phase::Resumed;
            }
        }
        if (phase_ == Phase::Pausing && machine_.paused()) {
            phase_ = Phase::Paused;
            pausedStatus = machine_.studyStatus();
            pausedRefresh = machine_.clock().refreshNumber();
        }
        if (phase_ == Phase::Done && refreshes_ > 0) throw platform::QuitRequested();
    }
    std::vector<ViewerCommand> takeCommands() override {
        std::vector<ViewerCommand> c;
        if (pending_) c.push_back(*pending_);
        pending_.reset();
        return c;
    }
    // The overlay is shown only once paused (Tab while paused): it must learn the state all the same.
    bool wantsStudyStatus() const override { return phase_ == Phase::Paused; }
    void studyStatus(const platform::StudyStatus& s) override { overlayWhilePaused = s; }

    platform::StudyStatus pausedStatus;
    std::optional<platform::StudyStatus> overlayWhilePaused;
    uint64_t pausedRefresh = 0, firstRefreshAfter = 0;
    int pausedPumps = 0;
    bool movedWhilePaused = false, refreshedWhilePaused = false;

private:
    enum class Phase { Waiting, Pausing, Paused, Resumed, Done };
    platform::Machine& machine_;
    Phase phase_ = Phase::Waiting;
    std::optional<ViewerCommand> pending_;
    uint64_t refreshes_ = 0;
};

TEST(ViewerKeys, APauseStopsTheShowAndItGoesOnWhereItStood) {
    platform::MachineOptions o = showOptions(platform::TimeMode::Real);
    o.startAt = "1.2";
    platform::Machine machine(o);
    auto script = std::make_unique<PauseScript>(machine);
    PauseScript& s = *script;
    machine.addDisplay(std::move(script));
    runPartOne(machine);
    ASSERT_EQ(s.pausedPumps, 40) << "the machine kept answering while paused";
    EXPECT_TRUE(s.pausedStatus.paused);
    EXPECT_GE(s.pausedStatus.musicOrder, 0);
    EXPECT_FALSE(s.movedWhilePaused) << "show time, ticks and music stand still";
    EXPECT_FALSE(s.refreshedWhilePaused);
    ASSERT_TRUE(s.overlayWhilePaused.has_value()) << "an overlay shown while paused learns the state";
    EXPECT_EQ(s.overlayWhilePaused->scene, "1.2 clouds");
    EXPECT_TRUE(s.overlayWhilePaused->paused);
    EXPECT_EQ(s.overlayWhilePaused->showTimeMs, s.pausedStatus.showTimeMs);
    // 40 paused waits of up to 10 ms each: a clock that ran on would be tens of refreshes further.
    EXPECT_LE(s.firstRefreshAfter, s.pausedRefresh + 3);
    EXPECT_FALSE(machine.paused());
}

TEST(ViewerKeys, VirtualTimeIgnoresThePause) {
    platform::Machine machine(showOptions(platform::TimeMode::Virtual));
    auto script = std::make_unique<ViewerScript>(
        machine, std::vector<ViewerScript::Step>{{"1.1", ViewerCommand::TogglePause}, {"1.2", std::nullopt}}, false);
    ViewerScript& seen = *script;
    machine.addDisplay(std::move(script));
    runPartOne(machine);
    EXPECT_EQ(seen.seen.size(), 2u);
    EXPECT_FALSE(machine.paused());
}

}  // namespace
