// The whole show in virtual time, silent and with music (device 1, its defaults): the display's
// hash at each golden time must be the recorded one. They pin the scenes' arithmetic; after an
// intended change, scripts/update-golden-frames records them anew.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

std::string goldenPath(const std::string& name) { return std::string(KALMORA_SOURCE_DIR) + "/tests/golden/" + name; }

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

std::string timesArgument() {
    std::string times;
    for (const std::string& line : readLines(goldenPath("times.txt"))) {
        std::istringstream words(line);
        std::string t;
        words >> t;
        if (t.empty()) continue;
        if (!times.empty()) times += ',';
        times += t;
    }
    return times;
}

void checkRun(const std::string& deviceKey, const std::string& recordedName) {
    const std::string out = testing_support::makeTempDirectory() + "/hashes.txt";
    const auto result = testing_support::runProcess(
        {testing_support::kalmoraBinary(), "--data", KALMORA_BINARY_DIR, "--hashes", out, "--at", timesArgument()},
        deviceKey, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(result.exitCode, 255) << result.output;
    const std::vector<std::string> got = readLines(out);
    const std::vector<std::string> want = readLines(goldenPath(recordedName));
    ASSERT_EQ(got.size(), want.size()) << "frames taken vs recorded (scripts/update-golden-frames re-records)";
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i]) << "golden frame " << i << " (ms hash); scripts/update-golden-frames re-records";
    }
}

TEST(GoldenFrames, SilentShow) { checkRun("0", "silent.txt"); }

TEST(GoldenFrames, ShowWithMusic) { checkRun("1", "music.txt"); }

}  // namespace
