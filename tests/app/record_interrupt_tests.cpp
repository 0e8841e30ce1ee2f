// A recording ended by the viewer: Ctrl-C typed at the terminal, SIGTERM or SIGHUP, while the
// encoder keeps up (the show runs on in virtual time) and while it has stopped reading (the pipes
// full) and even ignores SIGTERM. Each ends within moments with 128 + the signal, the encoder
// stopped and gone, no file under the name or beside it, one line saying so, and the terminal
// back. The progress bar's total is the show's own length.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/run_process.h"
#include "tests/support/stand_in_ffmpeg.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::Ending;
using testing_support::PtySession;

// Stand-ins for ffmpeg: both note their process number and open their output as ffmpeg does.
const char* const ReadingEncoder =
    "echo $$ > \"$(dirname \"$0\")/ffmpeg.pid\"\n"
    "for a; do out=$a; done\n"
    ": > \"$out\"\n"
    "cat <&3 > /dev/null &\n"
    "exec cat > /dev/null\n";
const char* const StalledEncoder =
    "echo $$ > \"$(dirname \"$0\")/ffmpeg.pid\"\n"
    "for a; do out=$a; done\n"
    ": > \"$out\"\n"
    "trap '' INT TERM HUP\n"
    "exec sleep 120\n";

bool isZombie(pid_t pid) {
    // The state follows the command's closing parenthesis in /proc/PID/stat.
    const std::string stat = testing_support::readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

struct Recording {
    std::string bin, video;
    explicit Recording(const char* encoder) : bin(testing_support::standInFfmpeg(encoder)), video(bin + "/show.mkv") {}
    std::vector<std::string> environment() const { return {testing_support::pathWithFirst(bin)}; }
    pid_t encoder() const { return pid_t(std::atoi(testing_support::readWholeFile(bin + "/ffmpeg.pid").c_str())); }
    // The encoder is started before the setup screen shows, but on a loaded machine it may not yet
    // have noted its process number when the screen is there.
    pid_t startedEncoder() const {
        for (int i = 0; i < 100; ++i) {
            if (const pid_t pid = encoder(); pid > 0) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    // Whether the encoder is still running. Once dead it may stay a zombie for seconds: whoever
    // inherits an orphan (here the machine's first process) reaps when it gets round to it.
    bool encoderAlive() const {
        const pid_t pid = encoder();
        if (pid <= 0) return false;
        for (int i = 0; i < 40; ++i) {
            if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
            if (isZombie(pid)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);  // not to leave it behind the test
        return true;
    }
    void expectNothingLeft(const Ending& e) const {
        testing_support::expectNoRecordingLeft(video, e.output);
        EXPECT_FALSE(encoderAlive());
        EXPECT_TRUE(e.terminalRestored);
    }
};

// The whole show, silent, recording: the setup answered, then a moment of the show.
void startShow(PtySession& s, const Recording& r) {
    ASSERT_TRUE(s.waitFor("S O U N D C A R D", 10000)) << s.output();
    ASSERT_GT(r.startedEncoder(), 0);
    s.type("0");
    s.pump(1500);
}

void interruptEachWay(const char* encoder) {
    struct Way {
        const char* what;
        int sig;  // 0: Ctrl-C typed, SIGINT to the whole foreground process group
    };
    for (const Way way : {Way{"Ctrl-C", 0}, Way{"SIGTERM", SIGTERM}, Way{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(way.what);
        const Recording r(encoder);
        PtySession s({"--record", r.video}, r.environment());
        startShow(s, r);
        if (way.sig == 0) {
            s.type("\x03");
        } else {
            s.signal(way.sig);
        }
        const Ending e = s.finish(10000);
        ASSERT_TRUE(e.ended) << e.output;
        EXPECT_EQ(e.exitCode, 128 + (way.sig == 0 ? SIGINT : way.sig)) << "signal " << e.signal;
        EXPECT_NE(e.output.find("kalmora: recording interrupted; nothing written to " + r.video), std::string::npos)
            << e.output;
        r.expectNothingLeft(e);
    }
}

TEST(RecordInterrupt, WhileTheEncoderKeepsUp) { interruptEachWay(ReadingEncoder); }

TEST(RecordInterrupt, WhileTheEncoderHasStoppedReadingAndIgnoresSigterm) { interruptEachWay(StalledEncoder); }

// Ctrl-C twice in a row: the second one ends the program at once, and still nothing is left.
TEST(RecordInterrupt, ASecondCtrlCLeavesNothingEither) {
    const Recording r(StalledEncoder);
    PtySession s({"--record", r.video}, r.environment());
    startShow(s, r);
    s.type("\x03");
    s.pump(100);
    s.type("\x03");
    const Ending e = s.finish(10000);
    ASSERT_TRUE(e.ended) << e.output;
    EXPECT_TRUE(e.exitCode == 130 || e.signal == SIGINT) << e.exitCode << " " << e.signal;
    r.expectNothingLeft(e);
}

// kalmora killed outright: the encoder does not outlive it.
TEST(RecordInterrupt, TheEncoderDoesNotOutliveAKilledRecorder) {
    const Recording r(StalledEncoder);
    PtySession s({"--record", r.video}, r.environment());
    startShow(s, r);
    s.signal(SIGKILL);
    const Ending e = s.finish(10000);
    ASSERT_TRUE(e.ended);
    EXPECT_FALSE(r.encoderAlive());
}

// The show's length in show seconds, from the statistics of a run with the same choice.
double showLength(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv = {testing_support::kalmoraBinary(), "--headless", "--virtual-time", "--stats"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = testing_support::runProcess(argv, input, {"SDL_AUDIODRIVER=dummy"}, 120000);
    const size_t at = run.output.find("show_s ");
    return at == std::string::npos ? -1 : std::stod(run.output.substr(at + 7));
}

TEST(RecordProgress, TheTotalIsTheShowsOwnLength) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string keys;  // the setup screen's answers ("": part two alone)
    };
    const Case cases[] = {
        {"silent", {}, "0"},
        {"with music", {}, "1\r\r\r"},
        {"part two alone", {"--part2", "1", "-1", "255", "255", "2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double length = showLength(c.args, c.keys);
        ASSERT_GT(length, 100);
        const Recording r(ReadingEncoder);
        std::vector<std::string> args = {"--record", r.video};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PtySession s(args, r.environment());
        if (!c.keys.empty()) {
            ASSERT_TRUE(s.waitFor("S O U N D C A R D", 10000)) << s.output();
            s.type(c.keys);
        }
        ASSERT_TRUE(s.waitFor(" s  ", 10000)) << s.output();
        const std::string bar = s.output().substr(s.output().rfind("recording ["));
        const size_t slash = bar.find(" / ");
        ASSERT_NE(slash, std::string::npos) << bar;
        EXPECT_NEAR(std::stod(bar.substr(slash + 3)), length, 0.15) << bar;
        s.type("\x03");
        EXPECT_TRUE(s.finish(10000).ended);
    }
}

}  // namespace
