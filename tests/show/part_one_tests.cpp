// Part one's whole main routine on the built pack in virtual time: every scene in its order, the
// final picture's wait (8 s silent, 4 s with music) and the five numbers handed to part two.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "show/fatal.h"
#include "show/main_routines.h"
#include "tests/support/test_program.h"

namespace {

struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<std::string> handOver;
    uint32_t finalWaitMs;
};

TEST(PartOne, PlaysEverySceneAndHandsOverTheSoundChoice) {
    const Case cases[] = {
        {"no sound: the setup screen's defaults", {'0'}, {"0", "-1", "255", "255", "0"}, 8000},
        {"the UltraSound with its defaults", {'1', '\r', '\r', '\r'}, {"1", "544", "11", "1", "2"}, 4000},
    };
    const std::vector<std::string> names = {"opening", "clouds", "vivid", "marble", "donuts",
                                            "man",     "crystal", "helicopter", "rings", "final"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestProgram program(resources::ProgramId::PartOne, KALMORA_BINARY_DIR, c.keys);
        const std::vector<std::string> handOver = show::partOneMain();
        EXPECT_EQ(handOver, c.handOver);
        const auto& scenes = program.machine().sceneLog().scenes();
        ASSERT_EQ(scenes.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(scenes[i].name, names[i]);
            EXPECT_TRUE(scenes[i].ended);
            EXPECT_GT(scenes[i].endMs, scenes[i].startMs) << names[i] << " took no time";
        }
        // The final scene: the 30-step fade from white (31 refreshes) and the wait.
        const uint32_t finalMs = scenes.back().endMs - scenes.back().startMs;
        EXPECT_GE(finalMs, c.finalWaitMs + 400);
        EXPECT_LE(finalMs, c.finalWaitMs + 500);
    }
}

// Without part two's file the hand-over cannot start it: part one ends there, after its whole show
// and the sound shut-down, in text mode with a line naming the file (not silently, and not with
// part two's messages after a fade), exit code 255.
TEST(PartOne, WithoutPartTwosFileEndsAtTheHandOverNamingIt) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool directory;  // a folder where the file should be
        const char* reason;
    };
    const Case cases[] = {
        {"no sound, no file", {'0'}, false, "No such file or directory"},
        {"with sound, a folder of that name", {'1', '\r', '\r', '\r'}, true, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::makeTempDirectory();
        std::filesystem::create_symlink(std::string(KALMORA_BINARY_DIR) + "/kalmora.exe", dir + "/kalmora.exe");
        if (c.directory) std::filesystem::create_directory(dir + "/kalmora.dat");
        testing_support::TestProgram program(resources::ProgramId::PartOne, dir, c.keys);
        try {
            show::partOneMain();
            ADD_FAILURE() << "part one handed over";
        } catch (const show::ProgramExit& exit) {
            EXPECT_EQ(exit.exitCode, 255);
            EXPECT_EQ(exit.printed, "Cannot start part two: " + dir + "/kalmora.dat: " + c.reason);
        }
        EXPECT_EQ(program.console().outputSinceClear(), "Cannot start part two: " + dir + "/kalmora.dat: " + c.reason + "\n");
        EXPECT_EQ(program.machine().video().mode(), platform::VideoMode::Text);
        const auto& scenes = program.machine().sceneLog().scenes();
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(scenes.back().name, "final");
        EXPECT_TRUE(scenes.back().ended) << "the whole of part one played first";
        EXPECT_FALSE(program.machine().soundCard()->musicPlaying());
    }
}

}  // namespace
