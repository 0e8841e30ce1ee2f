// The study overlay lives on the host's picture only: the window with the overlay shown gives the
// same display hashes as a headless run, and the overlay image carries the colour table.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/machine.h"
#include "platform/terminal_guard.h"
#include "show/main_routines.h"
#include "show/program.h"

#include "platform/study_overlay.h"

#include <optional>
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

// The overlay leaves the top of the picture free: under the picture where the window has room, else
// over its bottom edge; it grows with the picture by whole factors.
TEST(StudyOverlay, LeavesTheTopOfThePictureFree) {
    struct Case {
        const char* what;
        platform::OverlayRect picture;
        int outputH;
        platform::OverlayRect expected;
    };
    const Case cases[] = {
        {"a 4:3 window: over the bottom", {0, 0, 960, 720}, 720, {0, 660, 640, 60}},
        {"a taller window: in the bar under the picture", {0, 100, 960, 720}, 920, {0, 820, 640, 60}},
        {"a bar too small for it", {0, 20, 960, 720}, 760, {0, 680, 640, 60}},
        {"full screen at 16:9", {240, 0, 1440, 1080}, 1080, {240, 990, 960, 90}},
        {"the smallest window", {0, 0, 320, 240}, 240, {0, 210, 320, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::OverlayRect r = platform::placeStudyOverlay(c.picture, c.outputH, 320, 30);
        EXPECT_EQ(r, c.expected);
        EXPECT_GE(r.y, c.picture.y + c.picture.h / 2);
    }
}

// A viewer who takes a while at the setup screen: each key comes 150 ms after it is asked for.
class SlowViewer final : public platform::Console {
public:
    int readKey() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return next_ < keys_.size() ? keys_[next_++] : platform::EndOfInput;
    }

protected:
    void emitText(std::string_view) override {}
    void emitClearScreen() override {}
    void emitClearToEndOfLine() override {}
    void emitCursor(int, int) override {}

private:
    std::vector<int> keys_{'4', '0', '\r', '\r', '\r'};
    size_t next_ = 0;
};

// Ends the run at the first refresh of the first scene, noting the overlay's status there.
class FirstSceneProbe final : public platform::Display {
public:
    explicit FirstSceneProbe(platform::Machine& m) : machine_(m) {}
    bool wantsStudyStatus() const override { return true; }
    void studyStatus(const platform::StudyStatus& s) override {
        if (!seen && !s.scene.empty()) seen = s;
    }
    void refresh(const platform::Video&, uint64_t) override {}
    void pumpEvents() override {
        if (seen) throw platform::QuitRequested();
    }
    std::optional<platform::StudyStatus> seen;

private:
    platform::Machine& machine_;
};

// The overlay's show time counts from the show's start: the time at the setup screen (here 750 ms)
// is not in it, and the scenes start when they do in virtual time.
TEST(StudyOverlay, ShowTimeCountsFromTheShowsStart) {
    platform::MachineOptions o = platform::headlessVirtualOptions(KALMORA_BINARY_DIR);
    o.time = platform::TimeMode::Real;
    platform::Machine machine(o, std::make_unique<SlowViewer>());
    auto probe = std::make_unique<FirstSceneProbe>(machine);
    FirstSceneProbe& seen = *probe;
    machine.addDisplay(std::move(probe));
    try {
        show::ProgramRun run(machine, resources::ProgramId::PartOne);
        show::partOneMain();
    } catch (const platform::QuitRequested&) {
    }
    ASSERT_TRUE(seen.seen.has_value());
    EXPECT_EQ(seen.seen->scene, "1.1 opening");
    EXPECT_LT(seen.seen->showTimeMs, 300u);
    EXPECT_LT(machine.sceneLog().scenes().front().startMs, 100u);
}

}  // namespace
