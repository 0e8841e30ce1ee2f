// What the run writes is there whole or it is said that it is not: hashes to a full device, show
// times past the show's end, a standard output nobody reads any more.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::kalmoraBinary;
using testing_support::runProcess;

const std::vector<std::string> SilentPartTwo = {"--part2", "0", "-1", "255", "255", "0"};

std::vector<std::string> kalmora(std::vector<std::string> args) {
    args.insert(args.begin(), kalmoraBinary());
    return args;
}

std::vector<std::string> withSilentPartTwo(std::vector<std::string> args) {
    args.insert(args.end(), SilentPartTwo.begin(), SilentPartTwo.end());
    return kalmora(std::move(args));
}

TEST(Output, HashesThatCannotBeWrittenAreSaid) {
    const auto r = runProcess(withSilentPartTwo({"--hashes", "/dev/full", "--at", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("kalmora: cannot write /dev/full: No space left on device"), std::string::npos)
        << r.output;
}

TEST(Output, AFolderThatIsNotThereIsSaidBeforeTheShowRuns) {
    const std::string dir = testing_support::makeTempDirectory();
    for (const auto& args : std::vector<std::vector<std::string>>{{"--hashes", dir + "/no/h.txt", "--at", "1"},
                                                                 {"--frames", dir + "/no/frames", "--at", "1"}}) {
        SCOPED_TRACE(args[0]);
        const auto r = runProcess(withSilentPartTwo(args));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.output, "kalmora: cannot write " + args[1] + ": the folder " + dir + "/no does not exist\n");
    }
}

// Part two alone ends at about 159 s: the hash at 100 s is written, the one at 200 s is said to be
// missing.
TEST(Output, ShowTimesPastTheEndAreSaid) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string hashes = dir + "/h.txt";
    const auto r = runProcess(withSilentPartTwo({"--hashes", hashes, "--at", "200,100,250.5"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("nothing written for --at 200, 250.5"), std::string::npos) << r.output;
    std::ifstream in(hashes);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("100000 ", 0), 0u) << lines[0];
}

// Standard output is a pipe whose reader has gone: the program ends its own way, says so on standard
// error and exits 1, rather than being ended by SIGPIPE.
TEST(Output, AStandardOutputNobodyReadsIsSaidAndNotASignal) {
    std::vector<std::string> partTwo = {"--headless", "--virtual-time"};
    partTwo.insert(partTwo.end(), SilentPartTwo.begin(), SilentPartTwo.end());
    const std::vector<std::vector<std::string>> cases = {{"--help"}, {"--list-scenes"}, partTwo};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const auto r = testing_support::runProcessWithUnreadOutput(kalmora(args));
        ASSERT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("kalmora: cannot write to standard output: Broken pipe"), std::string::npos) << r.output;
    }
}

}  // namespace
