// The scene log's frame costs: a scene's set-up before its first frame is counted apart from the
// frames, and the music mixed while the program waits is counted in neither.
#include "platform/scene_log.h"

#include <gtest/gtest.h>

namespace {

using platform::SceneLog;
using platform::threadCpuNanoseconds;

// Keeps the thread busy for `ms` milliseconds of its own CPU time.
void burnCpu(double ms) {
    const uint64_t until = threadCpuNanoseconds() + uint64_t(ms * 1e6);
    volatile uint64_t sink = 0;
    while (threadCpuNanoseconds() < until) sink = sink + 1;
}

TEST(SceneLog, SetUpBeforeTheFirstWaitIsNotAFrame) {
    struct Case {
        const char* what;
        bool waitsBeforeFirstFrame;
    };
    for (const Case c : {Case{"waits, then draws", true}, Case{"draws at once", false}}) {
        SCOPED_TRACE(c.what);
        SceneLog log;
        log.timeFrames(true);
        log.noteIdle();  // between scenes: nothing to note
        log.begin(1, 1, "test", 0);
        burnCpu(20);  // loading and tables
        if (c.waitsBeforeFirstFrame) log.noteIdle();
        log.notePresent();
        burnCpu(2);
        log.notePresent();
        log.noteIdle();  // after the first frame a wait changes nothing
        log.notePresent();
        log.end(1);
        const platform::SceneRecord& r = log.scenes().back();
        EXPECT_EQ(r.frames, 3u);
        if (c.waitsBeforeFirstFrame) {
            EXPECT_GE(r.setupMs, 20.0);
            EXPECT_LT(r.slowestFrameMs, 15.0) << "the set-up went into the first frame";
            EXPECT_GE(r.slowestFrameMs, 2.0);
        } else {
            EXPECT_EQ(r.setupMs, 0.0);
            EXPECT_GE(r.slowestFrameMs, 20.0) << "without a wait the set-up is the first frame's";
        }
        EXPECT_GE(r.cpuMs, 22.0);
    }
}

TEST(SceneLog, MusicMixedWhileWaitingIsNeitherSetUpNorFrame) {
    SceneLog log;
    log.timeFrames(true);
    log.begin(2, 1, "test", 0);
    burnCpu(10);
    log.noteWaitingWork(10'000'000);  // as if all of it had been mixing
    log.noteIdle();
    burnCpu(10);
    log.noteWaitingWork(10'000'000);
    log.notePresent();
    const platform::SceneRecord& r = log.scenes().back();
    EXPECT_LT(r.setupMs, 5.0);
    EXPECT_LT(r.slowestFrameMs, 5.0);
}

// Untimed (no --stats), frames are still counted but cost nothing to note.
TEST(SceneLog, UntimedFramesAreCountedWithoutCosts) {
    SceneLog log;
    log.begin(1, 1, "test", 0);
    burnCpu(5);
    log.noteIdle();
    log.notePresent();
    burnCpu(5);
    log.notePresent();
    log.end(1);
    const platform::SceneRecord& r = log.scenes().back();
    EXPECT_EQ(r.frames, 2u);
    EXPECT_EQ(r.slowestFrameMs, 0.0);
    EXPECT_EQ(r.setupMs, 0.0);
    EXPECT_GE(r.cpuMs, 10.0);
}

}  // namespace
