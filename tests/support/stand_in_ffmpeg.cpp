/*
 * Puts a shell script named ffmpeg into its own temporary folder, builds a PATH that searches that
 * folder first, and checks that a recording's video, partial file and log are all absent.
 */
#include "tests/support/stand_in_ffmpeg.h"

#include <gtest/gtest.h>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace testing_support {

std::string standInFfmpeg(const std::string& script) {
    const std::string dir = makeTempDirectory();
    writeScript(dir + "/ffmpeg", script);
    return dir;
}

std::string pathWithFirst(const std::string& folder) { return "PATH=" + folder + ":/usr/bin:/bin"; }

void expectNoRecordingLeft(const std::string& video, const std::string& context) {
    EXPECT_FALSE(pathExists(video)) << context;
    EXPECT_FALSE(pathExists(video + ".part"));
    EXPECT_FALSE(pathExists(video + ".ffmpeg-log"));
}

}  // namespace testing_support
