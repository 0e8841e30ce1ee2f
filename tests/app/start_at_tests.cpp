// --start-at: the run ahead to a scene leaves every state as the full run has it there. For every
// scene of --list-scenes, the display (picture, colours, mode) at the scene's start equals the full
// virtual-time run's at the same show time; the run then goes on in real time and ends when the
// frame is taken. The display at the start is the last refresh begun before it (asked for 15 ms
// early, a refresh being 14.3 ms): a refresh shows what the program wrote before its next wait,
// and once the run is in real time, how much it has written by then depends on the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::kalmoraBinary;
using testing_support::runProcess;

struct Scene {
    std::string id;       // P.N
    std::string startS;   // as listed
    std::string shownS;   // 15 ms before it (the show's start for the first), in the same form
};

std::string fifteenMsBefore(const std::string& seconds) {
    const long ms = std::max(std::lround(std::stod(seconds) * 1000) - 15, 0L);
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%03ld", ms / 1000, ms % 1000);
    return text;
}

std::vector<Scene> listScenes() {
    const auto r = runProcess({kalmoraBinary(), "--list-scenes"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<Scene> scenes;
    std::istringstream lines(r.output);
    std::string header;
    std::getline(lines, header);
    for (std::string part, number, name, start; lines >> part >> number >> name >> start;) {
        scenes.push_back({part + "." + number, start, fifteenMsBefore(start)});
    }
    return scenes;
}

TEST(StartAt, EveryScenesFirstFrameIsTheFullRunsFrame) {
    const std::vector<Scene> scenes = listScenes();
    ASSERT_EQ(scenes.size(), 19u);
    const std::string dir = testing_support::makeTempDirectory();
    std::string all;
    for (const Scene& s : scenes) all += (all.empty() ? "" : ",") + s.shownS;
    const auto full = runProcess({kalmoraBinary(), "--hashes", dir + "/full.txt", "--at", all}, "0");
    ASSERT_EQ(full.exitCode, 255) << full.output;
    std::istringstream fullLines(testing_support::readWholeFile(dir + "/full.txt"));
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.id);
        std::string want;
        std::getline(fullLines, want);
        const std::string file = dir + "/" + s.id + ".txt";
        const auto r = runProcess({kalmoraBinary(), "--start-at", s.id, "--headless", "--hashes", file, "--at", s.shownS},
                                  "0", {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.exitCode, 255) << r.output;
        EXPECT_EQ(testing_support::readWholeFile(file), want + "\n");
    }
}

TEST(StartAt, NamesAndPlacesFindTheSameScene) {
    const std::string dir = testing_support::makeTempDirectory();
    for (const std::string scene : {"1.6", "man", "6"}) {
        const auto r = runProcess({kalmoraBinary(), "--start-at", scene, "--headless", "--hashes", dir + "/" + scene, "--at",
                                   "83.169"},
                                  "0");
        EXPECT_EQ(r.exitCode, 255) << r.output;
    }
    EXPECT_EQ(testing_support::readWholeFile(dir + "/man"), testing_support::readWholeFile(dir + "/1.6"));
    EXPECT_EQ(testing_support::readWholeFile(dir + "/6"), testing_support::readWholeFile(dir + "/1.6"));
    const auto unknown = runProcess({kalmoraBinary(), "--start-at", "nosuch", "--headless", "--virtual-time"}, "0");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("no scene nosuch"), std::string::npos) << unknown.output;
}

}  // namespace
