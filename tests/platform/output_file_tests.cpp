// Files the run writes are whole or absent: a write that fails (a full device, a disk that fills up,
// here a file-size limit in its place) leaves no part of the new file and nothing lost of the old.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/png_writer.h"
#include "tests/support/test_program.h"

namespace {

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// While alive, files this process writes may not grow past `bytes`: writes past it fail (EFBIG),
// as writes to a full disk fail, instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

// 320 x 200 of noise: a PNG of well over 100 KB.
std::vector<uint8_t> noise() {
    std::vector<uint8_t> rgb(320 * 200 * 3);
    uint32_t state = 1;
    for (uint8_t& b : rgb) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 24);
    }
    return rgb;
}

TEST(OutputFile, AWholeFileTakesItsNameAndLeavesNothingElse) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::vector<uint8_t> bytes = {'1', ' ', 'a', '\n'};
    std::string error;
    ASSERT_TRUE(platform::writeWholeFile(dir + "/h.txt", bytes, error)) << error;
    EXPECT_EQ(testing_support::readWholeFile(dir + "/h.txt"), "1 a\n");
    const std::vector<uint8_t> rgb = noise();
    ASSERT_TRUE(platform::writePng(dir + "/f.png", 320, 200, 3, rgb.data(), &error)) << error;
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(platform::readPngRgb(dir + "/f.png", w, h, back));
    EXPECT_TRUE(back == rgb);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"f.png", "h.txt"}));
}

// A link under the name (as /dev/stdout is) is written through and stays a link.
TEST(OutputFile, ALinkIsWrittenThrough) {
    const std::string dir = testing_support::makeTempDirectory();
    ASSERT_EQ(::symlink((dir + "/target.txt").c_str(), (dir + "/link.txt").c_str()), 0);
    const std::vector<uint8_t> bytes = {'h', 'i', '\n'};
    std::string error;
    ASSERT_TRUE(platform::writeWholeFile(dir + "/link.txt", bytes, error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.txt"));
    EXPECT_EQ(testing_support::readWholeFile(dir + "/target.txt"), "hi\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST(OutputFile, AFullDeviceIsAFailureWithItsReason) {
    const std::vector<uint8_t> bytes(100, 'x');
    std::string error;
    EXPECT_FALSE(platform::writeWholeFile("/dev/full", bytes, error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    const std::vector<uint8_t> rgb = noise();
    EXPECT_FALSE(platform::writePng("/dev/full", 320, 200, 3, rgb.data(), &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

// The disk fills up while a frame is written over one of an earlier run: the earlier frame stays
// as it was, and no cut-short PNG is left under the name or beside it.
TEST(OutputFile, AWriteThatRunsOutOfRoomLeavesTheOldFileAndNoPart) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string path = dir + "/frame-0001.000.png";
    std::ofstream(path) << "the earlier frame";
    const std::vector<uint8_t> rgb = noise();
    std::string error;
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(platform::writePng(path, 320, 200, 3, rgb.data(), &error));
    }
    EXPECT_EQ(error, "cannot write " + path + ": File too large");
    EXPECT_EQ(testing_support::readWholeFile(path), "the earlier frame");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"frame-0001.000.png"}));
}

TEST(OutputFile, ProblemsAreFoundBeforeTheRun) {
    const std::string dir = testing_support::makeTempDirectory();
    std::ofstream(dir + "/plain") << "x";
    EXPECT_EQ(platform::outputFileProblem(dir + "/h.txt"), "");
    EXPECT_EQ(platform::outputFileProblem("/dev/full"), "");
    EXPECT_EQ(platform::outputFileProblem(dir + "/no/h.txt"), "the folder " + dir + "/no does not exist");
    EXPECT_EQ(platform::outputFileProblem(dir), dir + " is a folder");
    EXPECT_EQ(platform::outputFolderProblem(dir + "/frames"), "");
    EXPECT_EQ(platform::outputFolderProblem(dir), "");
    EXPECT_EQ(platform::outputFolderProblem(dir + "/no/frames"), "the folder " + dir + "/no does not exist");
    EXPECT_EQ(platform::outputFolderProblem(dir + "/plain"), dir + "/plain is not a folder");
}

}  // namespace
