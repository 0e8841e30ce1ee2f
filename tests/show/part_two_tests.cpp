// Part two's whole main routine on the built pack in virtual time: the closing text after every
// scene with every block given back, and the refusal of a short command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/closing_text.h"
#include "show/fatal.h"
#include "show/main_routines.h"
#include "tests/support/test_program.h"

namespace {

struct Ending {
    std::string printed;
    int exitCode = 0;
};

Ending runPartTwo(testing_support::TestProgram& program, const std::vector<std::string>& arguments) {
    try {
        show::partTwoMain(arguments);
    } catch (const show::ProgramExit& exit) {
        return {exit.printed, exit.exitCode};
    }
    ADD_FAILURE() << "part two returned";
    (void)program;
    return {};
}

TEST(PartTwo, PlaysEverySceneAndGivesBackEveryBlockBeforeTheClosingText) {
    for (const char* device : {"0", "1"}) {
        SCOPED_TRACE(device);
        testing_support::TestProgram program(resources::ProgramId::PartTwo, KALMORA_BINARY_DIR);
        const Ending end = runPartTwo(program, {device, "544", "11", "1", "2"});
        EXPECT_EQ(end.printed, show::closingText());
        EXPECT_EQ(end.exitCode, 255);
        const auto& scenes = program.machine().sceneLog().scenes();
        ASSERT_EQ(scenes.size(), 9u);
        EXPECT_TRUE(scenes.back().ended);
        // Frame buffer, pictures, the sound kit's driver, the sort buffer and the edge table: all
        // freed by the program itself before it ends (nothing left for its end to take back).
        EXPECT_EQ(program.machine().memory().liveBlocks(), 0u);
        EXPECT_FALSE(program.vars().DepthSortBuffer);
        EXPECT_FALSE(program.vars().TextureEdgeTable);
    }
}

TEST(PartTwo, FewerThanFiveArgumentsIsAnInternalErrorBeforeTheSound) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"1", "544", "11", "1"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(arguments.size());
        testing_support::TestProgram program(resources::ProgramId::PartTwo, KALMORA_BINARY_DIR);
        const Ending end = runPartTwo(program, arguments);
        EXPECT_EQ(end.printed, std::string(show::MsgInternalError));
        EXPECT_EQ(end.exitCode, 255);
        EXPECT_EQ(program.console().output(), "<cls>Internal error\n");
        EXPECT_EQ(program.vars().soundActive, 0);
        EXPECT_FALSE(program.machine().soundCard()->musicPlaying());
        EXPECT_TRUE(program.machine().sceneLog().scenes().empty());
    }
}

}  // namespace
