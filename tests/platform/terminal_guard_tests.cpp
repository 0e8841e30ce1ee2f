#include "platform/terminal_guard.h"

#include <poll.h>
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

// Reads one byte from `fd` within about three seconds; -1 when none came.
int readByteWithin(int fd) {
    pollfd p{fd, POLLIN, 0};
    char b = 0;
    if (::poll(&p, 1, 3000) != 1 || ::read(fd, &b, 1) != 1) return -1;
    return static_cast<unsigned char>(b);
}

// Ctrl-Z at a key read, then fg, as a shell does it: a "shell" process leads the session and runs
// the reader as its foreground job. While the job is stopped the terminal has echo and line mode;
// resumed (after the shell set line mode itself), the read goes on raw and takes a single key.
TEST(TerminalGuard, StoppedWithCtrlZTheTerminalIsGivenBackAndResumedTheReadGoesOnRaw) {
    int toTest[2], toShell[2];
    ASSERT_EQ(::pipe(toTest), 0);
    ASSERT_EQ(::pipe(toShell), 0);
    int master = -1;
    const pid_t shell = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        ::signal(SIGTTOU, SIG_IGN);  // a shell takes the terminal back from a stopped job
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
            ::signal(SIGTTOU, SIG_DFL);
            platform::installTerminalGuard();
            platform::TerminalConsole console;
            ::_exit(console.readKey() & 0x7F);
        }
        ::setpgid(job, job);
        int status = 0;
        ::waitpid(job, &status, WUNTRACED);
        if (!WIFSTOPPED(status)) ::_exit(1);
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        char b = 'S';
        [[maybe_unused]] ssize_t w = ::write(toTest[1], &b, 1);
        if (::read(toShell[0], &b, 1) != 1) ::_exit(2);
        termios cooked{};  // the shell's own line editing is done: line mode and echo for the job
        ::tcgetattr(STDIN_FILENO, &cooked);
        cooked.c_lflag |= ECHO | ICANON;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
        ::tcsetpgrp(STDIN_FILENO, job);  // fg
        ::kill(-job, SIGCONT);
        b = 'F';
        w = ::write(toTest[1], &b, 1);
        ::waitpid(job, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    ASSERT_TRUE(waitFor([&] { return !echoOn(master); })) << "the job never went raw";
    const char ctrlZ = 26;
    ASSERT_EQ(::write(master, &ctrlZ, 1), 1);
    ASSERT_EQ(readByteWithin(toTest[0]), 'S') << "the job did not stop";
    EXPECT_TRUE(echoOn(master)) << "stopped, the terminal was left raw";
    const char resume = 'C';
    ASSERT_EQ(::write(toShell[1], &resume, 1), 1);
    ASSERT_EQ(readByteWithin(toTest[0]), 'F') << "the shell did not resume the job";
    EXPECT_TRUE(waitFor([&] { return !echoOn(master); })) << "resumed, the read did not go on raw";
    const char key = 'x';
    ASSERT_EQ(::write(master, &key, 1), 1);  // no Enter: a raw read takes it at once
    int status = 0;
    bool ended = waitFor([&] { return ::waitpid(shell, &status, WNOHANG) == shell; });
    if (!ended) {
        ::kill(shell, SIGKILL);
        ::waitpid(shell, &status, 0);
    }
    ASSERT_TRUE(ended) << "the key read never returned";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 'x');
    EXPECT_TRUE(echoOn(master));
    for (int fd : {toTest[0], toTest[1], toShell[0], toShell[1], master}) ::close(fd);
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
