// Part one's whole main routine on the built pack in virtual time: every scene in its order, the
// final picture's wait (8 s silent, 4 s with music) and the five numbers handed to part two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
