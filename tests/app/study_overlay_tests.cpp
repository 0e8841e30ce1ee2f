// The study overlay lives on the host's picture only: the window with the overlay shown gives the
// same display hashes as a headless run, and the overlay image carries the colour table.
#include <gtest/gtest.h>


#include "platform/study_overlay.h"
#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

TEST(StudyOverlay, NeverReachesFramesOrHashes) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string times = "0.5,2,4";
    const auto withOverlay = testing_support::runProcess(
        {testing_support::kalmoraBinary(), "--window", "--study", "--hashes", dir + "/window.txt", "--at", times}, "0",
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(withOverlay.exitCode, 255) << withOverlay.output;
    const auto headless = testing_support::runProcess(
        {testing_support::kalmoraBinary(), "--hashes", dir + "/headless.txt", "--at", times}, "0");
    ASSERT_EQ(headless.exitCode, 255) << headless.output;
    EXPECT_FALSE(testing_support::readWholeFile(dir + "/headless.txt").empty());
    EXPECT_EQ(testing_support::readWholeFile(dir + "/window.txt"), testing_support::readWholeFile(dir + "/headless.txt"));
}

TEST(StudyOverlay, ShowsTheColourTableAsAStrip) {
    platform::ColourTable colours{};
    colours[0] = {63, 0, 0};
    colours[255] = {0, 0, 63};
    platform::StudyStatus status;
    status.scene = "1.3 vivid";
    const platform::OverlayImage img = platform::renderStudyOverlay(status, colours);
    ASSERT_EQ(img.width, 320);
    ASSERT_GT(img.height, 10);
    auto pixel = [&](int x, int y) { return &img.rgba[(size_t(y) * 320 + size_t(x)) * 4]; };
    const int stripRow = img.height - 5;
    EXPECT_EQ(pixel(3, stripRow)[0], 255);    // colour 0 at the left end
    EXPECT_EQ(pixel(316, stripRow)[2], 255);  // colour 255 at the right end
    EXPECT_EQ(pixel(3, stripRow)[3], 255);
    int textPixels = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; ++x) textPixels += pixel(x, y)[0] == 255 && pixel(x, y)[1] == 236;
    EXPECT_GT(textPixels, 40);
}

}  // namespace
