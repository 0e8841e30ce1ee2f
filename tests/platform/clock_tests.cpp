#include "platform/clock.h"


#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/machine.h"

namespace {

using platform::Clock;
using platform::TimeMode;
using platform::TimerInputHz;

// Ticks delivered in one virtual second at each divisor the show programs.
TEST(Clock, VirtualTicksFollowTheDivisor) {
    struct Case { uint32_t divisor; uint32_t ticksPerSecond; };
    // 59659 x 20 is 1193180 cycles, just inside the second; 65536 gives 18.2 ticks a second, of
    // which 18 are whole.
    const Case cases[] = {{19886, 60}, {39772, 30}, {59659, 20}, {65536, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        Clock clock(TimeMode::Virtual);
        std::atomic<uint32_t> ticks{0};
        clock.setTickHandler([&] { ++ticks; });
        clock.programTimer(c.divisor);
        while (clock.now() < TimerInputHz) clock.waitForNextEvent();
        EXPECT_EQ(ticks.load(), c.ticksPerSecond);
    }
}

TEST(Clock, VirtualTimeIsTheSameInEveryRun) {
    auto trace = [] {
        Clock clock(TimeMode::Virtual);
        std::vector<uint64_t> events;
        clock.setTickHandler([&] { events.push_back(clock.now()); });
        clock.programTimer(19886);
        while (clock.now() < TimerInputHz / 2) {
            clock.waitForNextEvent();
            // Bit 63 marks a wait that ended in a retrace, so it cannot be taken for a tick at the
            // same time.
            if (clock.inRetrace()) events.push_back(clock.now() | (uint64_t(1) << 63));
        }
        return events;
    };
    const auto a = trace();
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, trace());
}

TEST(Clock, RetraceStartsAtEveryRefresh) {
    Clock clock(TimeMode::Virtual);
    int starts = 0;
    bool was = clock.inRetrace();
    while (clock.now() < TimerInputHz) {
        clock.waitForNextEvent();
        const bool is = clock.inRetrace();
        // If several waits end within one retrace, it still counts once.
        if (is && !was) ++starts;
        was = is;
    }
    EXPECT_EQ(starts, 70);  // 70.086 refreshes a second
}

TEST(Clock, ReprogrammingRestartsTheCount) {
    Clock clock(TimeMode::Virtual);
    std::atomic<uint32_t> ticks{0};
    clock.setTickHandler([&] { ++ticks; });
    clock.programTimer(19886);
    while (clock.now() < 19886 * 10 + 100) clock.waitForNextEvent();
    EXPECT_EQ(ticks.load(), 10u);
    clock.programTimer(39772);  // half the rate from here
    // Three periods from here plus 10 cycles take in the third tick and leave the fourth nearly a
    // period away: 10 + 3 = 13.
    const uint64_t from = clock.now();
    while (clock.now() < from + 39772 * 3 + 10) clock.waitForNextEvent();
    EXPECT_EQ(ticks.load(), 13u);
}

TEST(Clock, RealTimeTicksKeepToTheWallClock) {
    Clock clock(TimeMode::Real);
    std::atomic<uint32_t> ticks{0};
    clock.setTickHandler([&] { ticks.fetch_add(1); });
    const auto start = std::chrono::steady_clock::now();
    clock.programTimer(19886);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) clock.waitForNextEvent();
    // Whole ticks due since the timer was programmed, by the wall clock.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Uses the measured time, since the last wait may run past ten seconds; at 60 ticks a second
    // about 600 are due.
    const double due = std::floor(seconds * TimerInputHz / 19886.0);
    EXPECT_NEAR(double(ticks.load()), due, 1.0);
}

// A host clock of the test's own: each wait is answered with a host time `lateBy` cycles past the
// moment waited for (a slow host), or, while not pacing, not asked at all.
struct ScriptedPacer final : platform::HostPacer {
    bool paces = true;
    uint64_t lateBy = 0;
    std::vector<uint64_t> asked;
    int breaths = 0;
    bool pacing() override { return paces; }
    void breathe() override { ++breaths; }
    uint64_t waitUntil(uint64_t cycles) override {
        asked.push_back(cycles);
        return cycles + lateBy;
    }
};

// Paced: each wait asks the host for the earlier of its own deadline and the next tick, time moves
// to the host's answer, and every tick due by then comes (a late host gets them all at once).
TEST(Clock, APacedClockKeepsTheHostsTimeAndDeliversEveryTickDue) {
    struct Case { uint64_t lateBy; uint64_t ticksAfterFirstWait; };
    const Case cases[] = {{0, 1}, {19886 - 1, 1}, {19886, 2}, {5 * 19886 + 7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateBy);
        Clock clock(TimeMode::Virtual);
        ScriptedPacer pacer;
        pacer.lateBy = c.lateBy;
        clock.setHostPacer(&pacer);
        uint32_t ticks = 0;
        clock.setTickHandler([&] { ++ticks; });
        clock.programTimer(19886);
        clock.waitForNextEvent(1000000);  // the tick at 19886 comes before this deadline
        ASSERT_EQ(pacer.asked.size(), 1u);
        EXPECT_EQ(pacer.asked[0], 19886u);
        EXPECT_EQ(clock.now(), 19886 + c.lateBy);
        EXPECT_EQ(ticks, c.ticksAfterFirstWait);
        clock.waitForNextEvent(clock.now() + 1);  // a deadline before the next tick
        EXPECT_EQ(pacer.asked.back(), 19886 + c.lateBy + 1);
    }
}

// Not pacing (running ahead to a scene): the same steps as a clock without a pacer, and the host
// gets its turns.
TEST(Clock, AClockWhosePacerDoesNotPaceStepsAsVirtualTime) {
    auto trace = [](ScriptedPacer* pacer) {
        Clock clock(TimeMode::Virtual);
        if (pacer) clock.setHostPacer(pacer);
        std::vector<uint64_t> steps;
        clock.programTimer(19886);
        for (int i = 0; i < 500; ++i) {
            clock.waitForNextEvent(clock.now() + 30000);
            steps.push_back(clock.now());
        }
        return steps;
    };
    ScriptedPacer idle;
    idle.paces = false;
    EXPECT_EQ(trace(&idle), trace(nullptr));
    EXPECT_TRUE(idle.asked.empty());
    EXPECT_EQ(idle.breaths, 500);
}

}  // namespace

namespace {

// A pause stops time and the ticks, and the clock goes on from the very moment it stopped: the ticks
// counted at the end are those due over the time the clock ran, none lost and none gained.
TEST(Clock, APauseStopsTimeAndTicksAndLosesNone) {
    Clock clock(TimeMode::Real);
    std::atomic<uint32_t> ticks{0};
    clock.setTickHandler([&] { ticks.fetch_add(1); });
    const uint64_t programmedAt = clock.now();
    clock.programTimer(19886);
    while (clock.now() < programmedAt + 19886 * 12) clock.waitForNextEvent();
    clock.pause();
    EXPECT_TRUE(clock.paused());
    const uint64_t stoppedAt = clock.now();
    clock.waitForNextEvent();  // a tick being delivered as the pause came is counted by now
    const uint32_t ticksAtPause = ticks.load();
    const auto pauseStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        clock.waitForNextEvent();
        EXPECT_EQ(clock.now(), stoppedAt);
    }
    EXPECT_EQ(ticks.load(), ticksAtPause);
    const auto paused = std::chrono::steady_clock::now() - pauseStart;
    ASSERT_GE(paused, std::chrono::milliseconds(200)) << "each paused wait sleeps up to 10 ms";
    clock.resume();
    const uint64_t resumedAt = clock.now();
    EXPECT_GE(resumedAt, stoppedAt);
    EXPECT_LT(resumedAt - stoppedAt, TimerInputHz / 10) << "the pause's time must not count";
    while (clock.now() < stoppedAt + 19886 * 12) clock.waitForNextEvent();
    clock.waitForNextEvent();
    const double due = std::floor(double(clock.now() - programmedAt) / 19886.0);
    EXPECT_NEAR(double(ticks.load()), due, 1.0);
}

TEST(Clock, ARestartGoesBackToTheDeterministicStart) {
    Clock clock(TimeMode::Real);
    clock.setTickHandler([] {});
    clock.programTimer(19886);
    while (clock.now() < 19886 * 3) clock.waitForNextEvent();
    clock.restartVirtual();
    EXPECT_EQ(clock.mode(), TimeMode::Virtual);
    EXPECT_EQ(clock.now(), 0u);
    EXPECT_EQ(clock.timerDivisor(), 65536u);
    Clock fresh(TimeMode::Virtual);
    for (int i = 0; i < 50; ++i) {
        clock.waitForNextEvent();
        fresh.waitForNextEvent();
        ASSERT_EQ(clock.now(), fresh.now());
    }
}

}  // namespace
