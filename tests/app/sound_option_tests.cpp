// --sound answers the setup screen from the command line: the screen does not appear, and the show
// (pictures and music) is the one a viewer gets who chose that device at the screen and took the
// defaults. Bad values are one line and exit code 2 before anything starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::kalmoraBinary;
using testing_support::runProcess;

TEST(SoundOption, GivesTheShowOfTheScreenAnsweredWithTheDefaults) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string times = "5,60,215,300";  // part one, then part two with its music from the hand-over
    const auto typed = runProcess({kalmoraBinary(), "--hashes", dir + "/typed.txt", "--at", times}, "1\r\r\r");
    ASSERT_EQ(typed.exitCode, 255) << typed.output;
    ASSERT_NE(typed.output.find("S O U N D C A R D"), std::string::npos) << typed.output;
    const auto given = runProcess({kalmoraBinary(), "--sound", "1", "--hashes", dir + "/given.txt", "--at", times});
    ASSERT_EQ(given.exitCode, 255) << given.output;
    EXPECT_EQ(given.output.find("S O U N D"), std::string::npos) << given.output;
    EXPECT_EQ(given.output.find("Sound Device"), std::string::npos) << given.output;
    EXPECT_NE(given.output.find("Internet : "), std::string::npos) << given.output;  // the closing text
    EXPECT_FALSE(testing_support::readWholeFile(dir + "/given.txt").empty());
    EXPECT_EQ(testing_support::readWholeFile(dir + "/given.txt"), testing_support::readWholeFile(dir + "/typed.txt"));
    // A silent run differs: the scenes then end by their own limits, not with the music.
    const auto silent = runProcess({kalmoraBinary(), "--sound", "0", "--hashes", dir + "/silent.txt", "--at", times});
    ASSERT_EQ(silent.exitCode, 255) << silent.output;
    EXPECT_NE(testing_support::readWholeFile(dir + "/silent.txt"), testing_support::readWholeFile(dir + "/given.txt"));
}

TEST(SoundOption, BadValuesAreOneLineAndExitCode2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--sound"}, {"--sound", "7"}, {"--sound", "-1"}, {"--sound", "x"}, {"--sound", "0", "220", "5", "1"},
        {"--sound", "4", "220"}, {"--sound", "4", "220", "5", "--fullscreen"}, {"--sound", "4", "22G", "5", "1"},
        {"--sound", "4", "0", "5", "1"}, {"--sound", "4", "12345", "5", "1"}, {"--sound", "4", "220", "16", "1"},
        {"--sound", "4", "220", "5", "8"}, {"--sound", "1", "--part2", "1", "-1", "255", "255", "2"}};
    for (const auto& args : cases) {
        std::vector<std::string> argv{kalmoraBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = runProcess(argv);
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << joined << r.output;
        EXPECT_EQ(r.output.rfind("kalmora: ", 0), 0u) << r.output;
    }
}

// The desktop entry starts the show without a terminal: its command answers the setup screen (a
// device that plays on the speakers) and needs no keys.
TEST(SoundOption, TheDesktopEntryPlaysWithoutATerminal) {
    std::istringstream entry(testing_support::readWholeFile(std::string(KALMORA_SOURCE_DIR) + "/dist/kalmora.desktop"));
    std::string exec, terminal;
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Terminal=", 0) == 0) terminal = line.substr(9);
    }
    EXPECT_EQ(terminal, "false");
    std::istringstream words(exec);
    std::vector<std::string> argv;
    for (std::string w; words >> w;) argv.push_back(w);
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[0], "kalmora");
    EXPECT_EQ(argv[1], "--sound");
    EXPECT_NE(argv[2], "0") << "the entry should play the music";
    argv[0] = kalmoraBinary();
    const std::string dir = testing_support::makeTempDirectory();
    argv.insert(argv.end(), {"--hashes", dir + "/entry.txt", "--at", "215"});
    const auto r = runProcess(argv, "");  // standard input ends at once, as without a terminal
    ASSERT_EQ(r.exitCode, 255) << r.output;
    EXPECT_EQ(r.output.find("S O U N D"), std::string::npos) << r.output;
    const auto typed = runProcess({kalmoraBinary(), "--hashes", dir + "/typed.txt", "--at", "215"}, "1\r\r\r");
    EXPECT_EQ(testing_support::readWholeFile(dir + "/entry.txt"), testing_support::readWholeFile(dir + "/typed.txt"));
}

}  // namespace
