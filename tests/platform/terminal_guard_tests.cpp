#include "platform/terminal_guard.h"

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/console.h"

namespace {

bool echoOn(int fd) {
    termios t{};
    return ::tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

template <typename F>
bool waitFor(F condition) {
    for (int i = 0; i < 300; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A child reads a key without echo in a pseudo-terminal; Ctrl-C (or SIGTERM) ends the read and
// the terminal has echo and line mode back.
TEST(TerminalGuard, CtrlCAndSigtermGiveTheTerminalBack) {
    for (const bool viaKeyboard : {true, false}) {
        SCOPED_TRACE(viaKeyboard ? "Ctrl-C" : "SIGTERM");
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::installTerminalGuard();
            platform::TerminalConsole console;
            try {
                console.readKey();
            } catch (const platform::QuitRequested&) {
                ::_exit(42);
            }
            ::_exit(1);
        }
        ASSERT_TRUE(waitFor([&] { return !echoOn(master); })) << "the child never went raw";
        if (viaKeyboard) {
            const char ctrlC = 3;
            ASSERT_EQ(::write(master, &ctrlC, 1), 1);
        } else {
            ::kill(pid, SIGTERM);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42);
        EXPECT_TRUE(echoOn(master));
        ::close(master);
    }
}

TEST(TerminalGuard, ACrashGivesTheTerminalBack) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::installTerminalGuard();
        platform::RawInputScope raw;
        ::usleep(100000);
        ::abort();
    }
    ASSERT_TRUE(waitFor([&] { return !echoOn(master); }));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(echoOn(master));
    ::close(master);
}

}  // namespace
