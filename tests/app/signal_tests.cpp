// Ways out at every stage: Ctrl-C typed at the terminal, SIGTERM and SIGHUP, at the setup screen,
// in a part-one scene, in the final wait, in part two (reached with --start-at, the rest of the
// run in real time). Each ends with exit code 255 and the terminal back in line mode with echo; a
// second Ctrl-C while ending still leaves the terminal restored.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_process.h"

namespace {

struct Ending {
    bool ended = false;
    int exitCode = -1;    // -1: ended by a signal
    int signal = 0;
    bool terminalRestored = false;
    std::string output;
};

// kalmora in an 80 x 25 pseudo-terminal, headless, dummy audio.
class Session {
public:
    explicit Session(const std::vector<std::string>& args) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<std::string> all = {testing_support::kalmoraBinary(), "--headless"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Session() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    // Reads what the program printed for `ms` milliseconds.
    void pump(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) output_.append(buf, size_t(n));
            }
        }
    }
    // Waits until the program printed `text` (or gives up after `ms`).
    bool waitFor(const std::string& text, int ms) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (output_.find(text) != std::string::npos) return true;
            pump(50);
        }
        return output_.find(text) != std::string::npos;
    }
    void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    void signal(int sig) { ::kill(pid_, sig); }
    Ending finish(int ms = 30000) {
        Ending e;
        int status = 0;
        for (int waited = 0; waited < ms && !reaped_; waited += 50) {
            pump(50);
            reaped_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
        }
        e.ended = reaped_;
        if (reaped_) {
            e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        termios t{};
        e.terminalRestored = ::tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
        e.output = output_;
        return e;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
};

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
