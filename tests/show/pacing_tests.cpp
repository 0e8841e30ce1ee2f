// The wait for a music order: it ends when the order comes, and a tune that cannot get there (it
// has played through its end, or stays on one order for a minute) does not hold the show.
#include <gtest/gtest.h>

#include <optional>

#include "show/pacing.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::OrderSchedule;

TEST(MusicWait, EndsWhenTheOrderComesOrTheMusicCannotGetThere) {
    struct Case {
        const char* what;
        bool sound;
        OrderSchedule orders;             // by show time from the start of the wait
        std::optional<uint32_t> endedAt;  // when the music plays through its end
        uint32_t returnsAt;               // show time from the start of the wait
    };
    const Case cases[] = {
        {"the order comes", true, {{5000, 3}}, std::nullopt, 5000},
        {"an order beyond it comes", true, {{700, 9}}, std::nullopt, 700},
        {"without sound nothing is waited for", false, {{5000, 3}}, std::nullopt, 0},
        {"the music ends below it", true, {{1000, 1}}, 2000, 2000},
        {"the music had ended before", true, {{1000, 1}}, 0, 0},
        {"the music stays on order 1", true, {{1000, 1}}, std::nullopt, 1000 + show::StalledOrderMs},
        {"slow orders, each within a minute", true, {{50000, 1}, {100000, 2}, {150000, 3}}, std::nullopt, 150000},
        {"slow orders, then one that stays", true, {{50000, 1}, {100000, 2}}, std::nullopt,
         100000 + show::StalledOrderMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::SceneProgram program({.program = resources::ProgramId::PartTwo});
        const uint32_t start = program.showTimeMs();
        OrderSchedule orders;
        for (const auto& [at, order] : c.orders) orders.push_back({start + at, order});
        testing_support::ScriptedMusicCard& card = program.playMusic();
        card.scheduleByShowTime(orders);
        if (c.endedAt) card.ended = [&program, at = start + *c.endedAt] { return program.showTimeMs() >= at; };
        if (!c.sound) program.vars().soundActive = 0;
        show::waitForMusicOrder(3);
        EXPECT_NEAR(double(program.showTimeMs() - start), double(c.returnsAt), 1.0);
    }
}

}  // namespace
