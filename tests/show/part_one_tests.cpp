// Part one's whole main routine on the built pack in virtual time: every scene in its order, the
// final picture's wait (8 s silent, 4 s with music) and the five numbers handed to part two.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "show/fatal.h"
#include "show/main_routines.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "tests/support/scene_fixture.h"
#include "sound/sound_setup.h"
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
        // Whoever allocates frees: nothing is left for the end of the program to take back.
        EXPECT_EQ(program.machine().memory().liveBlocks(), 0u);
        EXPECT_FALSE(program.vars().DepthSortBuffer);
        EXPECT_FALSE(program.vars().TextureEdgeTable);
    }
}

// The final picture is on the screen before its palette comes out of the white: every refresh of
// the fade shows its pixels (the rings' last frame never shows in the picture's colours).
TEST(FinalPicture, ComesOutOfTheWhiteAlreadyOnTheScreen) {
    struct Refresh {
        bool picture;  // the final picture's pixels are shown
        platform::ColourTable colours;
    };
    testing_support::SceneProgram program;
    gfx::Picture expected;
    ASSERT_EQ(gfx::loadPicture(expected, "aragga4.fgd", 28), 0);
    std::vector<Refresh> seen;
    program.display().watch([&](const platform::Video& v) {
        seen.push_back({std::equal(expected.pixels, expected.pixels + 64000, v.memory()), v.colours()});
    });
    // As the rings leave it: their last frame on the screen, every colour white.
    std::fill(program.machine().video().memory(), program.machine().video().memory() + 64000, uint8_t(7));
    platform::ColourTable white;
    white.fill({63, 63, 63});
    program.machine().video().writeColours(white);
    seen.clear();

    show::finalPicture();
    gfx::waitRetrace();
    // 30 fade steps and the exact palette, each in a refresh of its own.
    ASSERT_GE(seen.size(), 31u);
    EXPECT_TRUE(seen.front().colours == white);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i].picture) << "refresh " << i;
    EXPECT_TRUE(seen.back().colours == testing_support::levelColours(expected.palette, 1, 1));
    EXPECT_EQ(program.vars().scenePicture.pixels, nullptr);
    gfx::freePicture(expected);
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

namespace {

struct PartOneRun {
    std::vector<std::string> handOver;
    std::vector<platform::SceneRecord> scenes;
    std::string consoleOutput;
    uint64_t lastPictureHash = 0;
};

PartOneRun runPartOne(std::vector<int> keys, std::optional<platform::SetupAnswers> answers) {
    platform::MachineOptions options = platform::headlessVirtualOptions(KALMORA_BINARY_DIR);
    options.setupAnswers = answers;
    auto console = std::make_unique<platform::ScriptedConsole>(std::move(keys));
    const platform::ScriptedConsole& said = *console;
    platform::Machine machine(options, std::move(console));
    show::ProgramRun run(machine, resources::ProgramId::PartOne);
    PartOneRun r;
    r.handOver = show::partOneMain();
    r.scenes = machine.sceneLog().scenes();
    r.consoleOutput = said.output();
    r.lastPictureHash = platform::displayHash(machine.video());
    return r;
}

// Answers given in advance (the launcher's --sound) are what the viewer who chose that device and
// took every default gets at the screen: the same five numbers for part two and the same show, with
// nothing printed; the answers typed at the screen are kept on the machine for a run from the start.
TEST(PartOne, AnswersGivenInAdvanceGiveWhatTheScreenGives) {
    struct AnswerCase {
        int16_t device;
        std::vector<int> keys;  // the viewer at the screen, taking the defaults
    };
    const AnswerCase cases[] = {{0, {'0'}}, {1, {'1', '\r', '\r', '\r'}}, {4, {'4', '0', '\r', '\r', '\r'}}};
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.device);
        const sound::SoundSettings s = sound::settingsTakingDefaults(c.device);
        const PartOneRun asked = runPartOne(c.keys, std::nullopt);
        const PartOneRun given = runPartOne({}, platform::SetupAnswers{s.device, s.port, s.irq, s.dma, s.quality});
        EXPECT_EQ(given.handOver, asked.handOver);
        ASSERT_EQ(given.scenes.size(), asked.scenes.size());
        for (size_t i = 0; i < given.scenes.size(); ++i) {
            EXPECT_EQ(given.scenes[i].startMs, asked.scenes[i].startMs) << given.scenes[i].name;
            EXPECT_EQ(given.scenes[i].endMs, asked.scenes[i].endMs) << given.scenes[i].name;
        }
        EXPECT_EQ(given.lastPictureHash, asked.lastPictureHash);
        EXPECT_NE(asked.consoleOutput.find("S O U N D C A R D"), std::string::npos);
        EXPECT_EQ(given.consoleOutput, "");
    }
}

TEST(PartOne, TheScreensAnswersAreKeptAndGivenPortIrqAndDmaReachPartTwo) {
    platform::Machine machine(platform::headlessVirtualOptions(KALMORA_BINARY_DIR),
                              std::make_unique<platform::ScriptedConsole>(std::vector<int>{'4', '3', '2', '4', '0', '\r', '7', '\r', '3', '\r'}));
    {
        show::ProgramRun run(machine, resources::ProgramId::PartOne);
        sound::SoundSettings s;
        EXPECT_TRUE(sound::soundSetup(s));
    }
    EXPECT_EQ(machine.setupAnswers(), (platform::SetupAnswers{4, 0x240, 7, 3, 3}));
    const PartOneRun given = runPartOne({}, platform::SetupAnswers{4, 0x240, 7, 3, 3});
    EXPECT_EQ(given.handOver, (std::vector<std::string>{"4", "576", "7", "3", "3"}));
}

}  // namespace
