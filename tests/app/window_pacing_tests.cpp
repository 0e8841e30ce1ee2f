// Pacing belongs to the window alone: either pacing shows the show's own refreshes (the display
// hashes equal a headless run's), the run's statistics say how the window kept to the schedule,
// and an unknown pacing is refused before anything runs.
#include <gtest/gtest.h>


#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

TEST(WindowPacing, EitherPacingLeavesTheShowsFramesAsTheyAreAndReportsItself) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string times = "0.5,3";
    const auto headless = testing_support::runProcess(
        {testing_support::kalmoraBinary(), "--hashes", dir + "/headless.txt", "--at", times}, "0");
    ASSERT_EQ(headless.exitCode, 255) << headless.output;
    ASSERT_FALSE(testing_support::readWholeFile(dir + "/headless.txt").empty());
    for (const std::string pacing : {"exact", "blend"}) {
        const std::string hashes = dir + "/" + pacing + ".txt";
        const auto windowed = testing_support::runProcess(
            {testing_support::kalmoraBinary(), "--window", "--pacing", pacing, "--stats", "--hashes", hashes, "--at",
             times},
            "0", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        ASSERT_EQ(windowed.exitCode, 255) << windowed.output;
        EXPECT_EQ(testing_support::readWholeFile(hashes), testing_support::readWholeFile(dir + "/headless.txt")) << pacing;
        EXPECT_NE(windowed.output.find("# window pacing " + pacing), std::string::npos) << windowed.output;
        EXPECT_NE(windowed.output.find(" refreshes "), std::string::npos) << windowed.output;
    }
}

TEST(WindowPacing, AnUnknownPacingIsRefused) {
    const auto r = testing_support::runProcess({testing_support::kalmoraBinary(), "--pacing", "smooth"}, "");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--pacing takes exact or blend"), std::string::npos) << r.output;
}

}  // namespace
