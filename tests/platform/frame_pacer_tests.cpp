// The window's pacing decisions with made-up times: where refreshes fall on the host's clock, how
// two refreshes are mixed for a host frame between them, and the lateness figures.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/frame_pacer.h"

namespace {

using platform::blendWeight;
using platform::cyclesToNs;

TEST(FramePacer, CyclesBecomeNanosecondsWithoutOverflow) {
    EXPECT_EQ(cyclesToNs(0), 0);
    EXPECT_EQ(cyclesToNs(platform::TimerInputHz), 1'000'000'000);
    EXPECT_EQ(cyclesToNs(3), 2514);  // 2514.28: truncated
    // A week of running: a plain cycles * 1e9 would overflow 64 bits long before.
    const uint64_t week = uint64_t(7) * 24 * 3600 * platform::TimerInputHz + 5;
    EXPECT_EQ(cyclesToNs(week), int64_t(7) * 24 * 3600 * 1'000'000'000 + 4190);
}

TEST(FramePacer, ScheduleKeepsTheLeastDelayAndStartsOverAfterAJump) {
    platform::RefreshSchedule s;
    EXPECT_FALSE(s.known());
    const uint64_t r0 = platform::refreshStart(100), r1 = platform::refreshStart(101), r2 = platform::refreshStart(102);
    const int64_t base = 5'000'000'000;
    s.noteArrival(r0, base + cyclesToNs(r0) + 800'000);  // 0.8 ms late
    ASSERT_TRUE(s.known());
    EXPECT_EQ(s.dueNs(r0), base + cyclesToNs(r0) + 800'000);
    s.noteArrival(r1, base + cyclesToNs(r1) + 200'000);  // less late: the schedule moves to it
    EXPECT_EQ(s.dueNs(r2), base + cyclesToNs(r2) + 200'000);
    s.noteArrival(r2, base + cyclesToNs(r2) + 9'000'000);  // one late arrival does not move it
    EXPECT_EQ(s.dueNs(r2), base + cyclesToNs(r2) + 200'000);
    // Stopped for two seconds and resumed: the schedule starts over from the first arrival after.
    const uint64_t r3 = platform::refreshStart(103);
    s.noteArrival(r3, base + cyclesToNs(r3) + 2'000'000'000);
    EXPECT_EQ(s.dueNs(r3), base + cyclesToNs(r3) + 2'000'000'000);
}

TEST(FramePacer, BlendWeightFollowsTheMomentBetweenTwoRefreshes) {
    struct Case {
        int64_t first, second, at;
        uint32_t weight;
    };
    const Case cases[] = {
        {1000, 2000, 500, 0},     // before the first: the first alone
        {1000, 2000, 1000, 0},    // at the first
        {1000, 2000, 1250, 64},   // a quarter of the way
        {1000, 2000, 1500, 128},  // halfway
        {1000, 2000, 1999, 255},  // just before the second
        {1000, 2000, 2000, 256},  // at the second: the second alone
        {1000, 2000, 9000, 256},  // after it
        {1000, 1000, 1000, 0},    // two refreshes at one moment: no division by zero
        {1000, 1000, 1001, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blendWeight(c.first, c.second, c.at), c.weight) << c.first << " " << c.second << " " << c.at;
    }
}

TEST(FramePacer, BlendedPicturesRoundToNearestAndKeepTheEnds) {
    const std::vector<uint8_t> a{0, 255, 100, 7}, b{255, 0, 101, 7};
    std::vector<uint8_t> out;
    platform::blendPictures(a, b, 0, out);
    EXPECT_EQ(out, a);
    platform::blendPictures(a, b, 256, out);
    EXPECT_EQ(out, b);
    platform::blendPictures(a, b, 128, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 128, 101, 7}));  // 127.5 and 100.5 round up
    platform::blendPictures(a, b, 64, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{64, 191, 100, 7}));
}

TEST(FramePacer, StatsGiveMedianHighPercentileAndWorst) {
    platform::PacingStats stats;
    for (int i = 0; i < 300; ++i) stats.noteRefresh();
    EXPECT_EQ(stats.summary(), "refreshes 300 shown 0");
    for (int i = 0; i < 200; ++i) stats.noteShown(1'000'000 + (i == 50 ? 25'000'000 : 0) + (i >= 198 ? 4'000'000 : 0));
    EXPECT_EQ(stats.summary(), "refreshes 300 shown 200 late_ms median 1.00 p99 5.00 max 26.00");
}

}  // namespace
