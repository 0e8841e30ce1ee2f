// Black-box tests of the built kalmora program: the setup screen in a pseudo-terminal, keys typed
// one by one as a viewer would; the sound start-up's failures as the viewer sees them; standard
// input that ends during the setup.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>

#include "tests/sound/sound_fixtures.h"

namespace soundtest {
namespace {

using Clock = std::chrono::steady_clock;

// The address sanitizer reserves far more address space than any limit a test could set.
#ifdef __SANITIZE_ADDRESS__
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

const std::string Binary = std::string(KALMORA_BINARY_DIR) + "/kalmora";

struct Outcome {
    std::string output;
    int exitCode = -1;
    bool terminalRestored = false;  // echo and line mode back on when the program ended
};

// The program in a pseudo-terminal of 80 x 25.
class TerminalSession {
public:
    // `addressSpaceLimit` (bytes, 0 = none) caps the program's memory, as a small machine would.
    TerminalSession(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                    rlim_t addressSpaceLimit = 0) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            if (addressSpaceLimit != 0) {
                const rlimit limit{addressSpaceLimit, addressSpaceLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(Binary.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(Binary.c_str(), argv.data());
            ::_exit(127);
        }
    }

    ~TerminalSession() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    bool started() const { return pid_ > 0; }

    // Types each byte once the program waits for a key (it reads keys with echo off).
    void type(std::string_view keys) {
        for (char ch : keys) {
            waitUntilReading();
            ASSERT_EQ(::write(master_, &ch, 1), 1);
            pump(20);  // lets the program take the key before the next one comes
        }
    }

    Outcome finish(int timeoutMs = 60000) {
        Outcome o;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (Clock::now() < deadline) {
            pump(50);
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                break;
            }
        }
        if (!reaped_) {
            ADD_FAILURE() << "the program did not end; output so far:\n" << output_;
            return o;
        }
        termios t{};
        if (::tcgetattr(master_, &t) == 0) o.terminalRestored = (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
        pump(100);
        // Line ends arrive as "\r\n" (or "\r\r\n" where the terminal adds its own): keep "\n".
        for (char ch : output_) {
            if (ch != '\r') o.output += ch;
        }
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        return o;
    }

private:
    void pump(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return;  // the terminal's other side is gone
            output_.append(buf, size_t(n));
        }
    }

    void waitUntilReading() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            termios t{};
            if (::tcgetattr(master_, &t) == 0 && !(t.c_lflag & ECHO)) return;
            pump(2);
        }
        ADD_FAILURE() << "the program never waited for a key; output so far:\n" << output_;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    std::string output_;
};

std::vector<std::string> showArgs(const TempFolder& data) {
    return {"--headless", "--virtual-time", "--data", data.path.string()};
}

const std::map<std::string, std::string> DummyAudio = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "dummy"}};

Outcome typeIntoSetup(std::string_view keys, const PackLayout& layout = {}) {
    TempFolder data;
    writePacks(data.path, layout);
    TerminalSession session(showArgs(data), DummyAudio);
    EXPECT_TRUE(session.started());
    session.type(keys);
    return session.finish();
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(SetupTerminal, AnswersAsTheViewerSeesThem) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const std::vector<Case> cases = {
        {"0 returns at once: no sound, nothing more asked", "0",
         {"Kalmora Setup by Norva", "6  Pro AudioSpectrum", "Internet : "}, {"Q U A L I T Y", "P O R T", "Sound Device"}},
        {"1 skips the quality menu", "1\r\r\r",
         {"P O R T", "Sound Device: Gravis UltraSound\n", "Addr: 220h  IRQ: 11  DMA: 1\n"}, {"Q U A L I T Y"}},
        {"letters and keys without a driver are ignored at both menus", "xA7:9!4qZ?2\r\r\r",
         {"Q U A L I T Y", "Sound Device: Sound Blaster Pro\n", "Addr: 220h  IRQ: 5  DMA: 1\n"}, {}},
        {"port 220", "20220\r\r\r", {"Sound Device: Sound Blaster 1.xx\n", "Addr: 220h  IRQ: 7  DMA: 1\n"}, {}},
        {"port 1220", "201220\r\r\r", {"Addr: 1220h  IRQ: 7  DMA: 1\n"}, {}},
        {"port 51220: the last four characters", "2051220\r\r\r", {"Addr: 1220h  IRQ: 7  DMA: 1\n"}, {}},
        {"an eleventh character is ignored", "3012345678901\r\r\r", {"1234567890", "Addr: 7890h  IRQ: 5  DMA: 1\n"},
         {"12345678901"}},
        {"typed values are the values in use", "50240\r7\r3\r", {"Addr: 240h  IRQ: 7  DMA: 3\n"}, {}},
        {"% is shown as %", "60\r%s%n%%\r\r", {"%s%n%%", "Addr: 388h  IRQ: 0  DMA: 3\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without sound the show plays to its closing text: it needs the real pictures and meshes.
        PackLayout layout;
        layout.builtResources = c.keys == "0";
        const Outcome o = typeIntoSetup(c.keys, layout);
        EXPECT_EQ(o.exitCode, 255);
        EXPECT_TRUE(o.terminalRestored);
        for (const std::string& s : c.shown) EXPECT_TRUE(has(o.output, s)) << s << "\nin:\n" << o.output;
        for (const std::string& s : c.notShown) EXPECT_FALSE(has(o.output, s)) << s << "\nin:\n" << o.output;
    }
}

// The sound start-up's failures, each as the viewer sees it: the message on a cleared screen, the
// terminal given back, exit code 255.
TEST(SetupTerminal, StartupFailuresEndWithTheirMessage) {
    PackLayout zeroRegion;
    zeroRegion.driverRegions[4] = Bytes(64, 0);
    PackLayout badModule;
    badModule.module = Bytes(3000, 0);
    PackLayout cut;
    cut.cutAt = size_t(resourceTotalOf(resources::ProgramId::PartOne)) + 30000;
    // Device 2's region claims a length of almost 4 GiB: four bytes changed in the pack.
    PackLayout hugeRegion;
    hugeRegion.driverRegions[2] = platform::serialize(*platform::builtInDescriptor(2));
    for (size_t i = 0; i < 4; ++i) hugeRegion.driverRegions[2][46 + i] = i == 0 ? 0xF0 : 0xFF;
    PackLayout cutPartTwo;
    cutPartTwo.program = resources::ProgramId::PartTwo;
    cutPartTwo.cutAt = size_t(resourceTotalOf(resources::ProgramId::PartTwo)) + 67274 + 400;

    struct Case {
        const char* what;
        PackLayout layout;
        std::vector<std::string> extraArgs;
        std::map<std::string, std::string> env;
        std::string keys;
        std::string message;
        bool realTime = false;
        bool smallMemory = false;  // at most 1 GiB of address space
    };
    const std::vector<Case> cases = {
        {"no audio output in real time", {}, {}, {{"SDL_AUDIODRIVER", "nosuchdriver"}}, "40\r\r\r",
         "Sound device does not respond\n\n", true},
        {"no expanded memory", {}, {"--no-expanded-memory"}, DummyAudio, "50\r\r\r",
         "Sound Blaster need about 1MB of expanded memory - Use Emm386\n"},
        {"a descriptor region of zeros", zeroRegion, {}, DummyAudio, "40\r\r\r",
         "MSE has invalid identification string (corrupt/non-existant)\n\n"},
        {"a pack cut inside the drivers", cut, {}, DummyAudio, "40\r\r\r", "MSE disk read failure\n\n"},
        {"a driver region longer than the file", hugeRegion, {}, DummyAudio, "20\r\r\r", "MSE disk read failure\n\n",
         false, true},
        {"a module the player cannot read", badModule, {}, DummyAudio, "1\r\r\r",
         "Could not autodetect module type\n\n"},
        {"part two: device 7", {}, {"--part2", "7", "-1", "255", "255", "0"}, DummyAudio, "",
         "MSE has invalid identification string (corrupt/non-existant)\n\n"},
        {"part two: device -3", {}, {"--part2", "-3", "-1", "255", "255", "0"}, DummyAudio, "",
         "MSE has invalid identification string (corrupt/non-existant)\n\n"},
        {"part two: a pack cut inside the module", cutPartTwo, {"--part2", "2", "-1", "255", "255", "0"}, DummyAudio,
         "", "Module is corrupt\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder data;
        writePacks(data.path, c.layout);
        std::vector<std::string> args = {"--headless", "--data", data.path.string()};
        if (!c.realTime) args.push_back("--virtual-time");
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());  // --part2 and its words last
        TerminalSession session(args, c.env, c.smallMemory && !SanitizerBuild ? rlim_t(1) << 30 : 0);
        ASSERT_TRUE(session.started());
        session.type(c.keys);
        const Outcome o = session.finish();
        EXPECT_EQ(o.exitCode, 255);
        EXPECT_TRUE(o.terminalRestored);
        // Text mode clears the screen and homes the cursor: the message stands at the top.
        EXPECT_TRUE(has(o.output, "\x1b[H\x1b[2J" + c.message)) << "in:\n" << o.output;
    }
}

// Standard input that is not a terminal: its bytes are the keys, and where it ends the setup takes
// the defaults for everything not yet answered.
TEST(SetupPipedInput, EndOfInputGivesTheDefaults) {
    struct Case {
        const char* input;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"", {"6  Pro AudioSpectrum\n", "Internet : "}},
        {"4", {"Sound Device: Sound Blaster Pro\nAddr: 220h  IRQ: 5  DMA: 1\n"}},
        {"3\n\n\n", {"Sound Device: Sound Blaster 2.xx\nAddr: 220h  IRQ: 5  DMA: 1\n"}},
        {"2 1 330", {"Sound Device: Sound Blaster 1.xx\nAddr: 330h  IRQ: 7  DMA: 1\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempFolder data;
        PackLayout layout;
        layout.builtResources = c.input[0] == '\0';  // silent: the show plays to its closing text
        writePacks(data.path, layout);
        const std::filesystem::path in = data.path / "keys.txt";
        writeFile(in, Bytes(c.input, c.input + std::strlen(c.input)));
        const std::string command = "SDL_AUDIODRIVER=dummy timeout 60 '" + Binary + "' --headless --virtual-time --data '" +
                                    data.path.string() + "' < '" + in.string() + "' 2>&1";
        std::FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string output;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
        const int status = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 255);
        for (const std::string& s : c.shown) EXPECT_TRUE(has(output, s)) << s << "\nin:\n" << output;
    }
}

}  // namespace
}  // namespace soundtest
