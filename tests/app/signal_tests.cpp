// Ways out at every stage: Ctrl-C typed at the terminal, SIGTERM and SIGHUP, at the setup screen,
// in a part-one scene, in the final wait, in part two (reached with --start-at, the rest of the
// run in real time). Each ends with exit code 255 and the terminal back in line mode with echo; a
// second Ctrl-C while ending still leaves the terminal restored.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

using testing_support::Ending;
using Session = testing_support::PtySession;

TEST(WaysOut, EverySignalAtEveryStageRestoresTheTerminalAndExits255) {
    struct Stage {
        const char* what;
        std::vector<std::string> args;
        int settleMs;  // after the setup: how long the show runs before the signal
    };
    const Stage stages[] = {
        {"the setup screen", {}, -1},
        {"a part-one scene", {"--start-at", "1.3"}, 1500},
        {"the final wait", {"--start-at", "final"}, 1500},
        {"part two", {"--start-at", "2.4"}, 2500},
    };
    struct Way {
        const char* what;
        int sig;  // 0: Ctrl-C typed
    };
    const Way ways[] = {{"Ctrl-C", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Stage& stage : stages) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(stage.what) + ", " + way.what);
            Session s(stage.args);
            ASSERT_TRUE(s.waitFor("S O U N D C A R D", 10000));
            if (stage.settleMs >= 0) {
                s.type("0");
                s.pump(stage.settleMs);
            }
            if (way.sig == 0) {
                s.type("\x03");
            } else {
                s.signal(way.sig);
            }
            const Ending e = s.finish();
            ASSERT_TRUE(e.ended) << e.output;
            EXPECT_EQ(e.exitCode, 255) << "signal " << e.signal;
            EXPECT_TRUE(e.terminalRestored);
        }
    }
}

TEST(WaysOut, ASecondCtrlCWhileEndingLeavesTheTerminalRestored) {
    Session s({"--start-at", "1.2"});
    ASSERT_TRUE(s.waitFor("S O U N D C A R D", 10000));
    s.type("0");
    s.pump(1500);
    s.type("\x03\x03");
    const Ending e = s.finish();
    ASSERT_TRUE(e.ended) << e.output;
    EXPECT_TRUE(e.exitCode == 255 || e.signal == SIGINT) << e.exitCode << " " << e.signal;
    EXPECT_TRUE(e.terminalRestored);
}

}  // namespace
