// The installed program: `cmake --install` into a fresh prefix, then the installed kalmora started
// from another folder finds its packs beside its bin folder and plays the show (headless).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::runProcess;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(Install, InstalledProgramFindsItsPacksFromAnyFolder) {
    const std::string prefix = testing_support::makeTempDirectory() + "/prefix";
    const auto install = runProcess({"/usr/bin/env", "cmake", "--install", KALMORA_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const char* file : {"/bin/kalmora", "/bin/kalmora-pack", "/share/kalmora/kalmora.exe", "/share/kalmora/kalmora.dat",
                             "/share/applications/kalmora.desktop", "/share/icons/hicolor/256x256/apps/kalmora.png",
                             "/share/metainfo/org.kalmora.kalmora.metainfo.xml", "/share/man/man6/kalmora.6.gz",
                             "/share/doc/kalmora/copyright", "/share/doc/kalmora/changelog.gz"}) {
        EXPECT_TRUE(exists(prefix + file)) << file;
    }
    // Started from an empty folder, with no --data: the packs come from the installation.
    const std::string elsewhere = testing_support::makeTempDirectory();
    const auto run = runProcess({"/bin/sh", "-c", "cd '" + elsewhere + "' && '" + prefix + "/bin/kalmora' --list-scenes"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("2 9 credits"), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST(ListScenes, WithoutPacksSaysWhyInTheProgramsOwnWords) {
    const std::string empty = testing_support::makeTempDirectory();
    const auto r = testing_support::runProcess({testing_support::kalmoraBinary(), "--list-scenes", "--data", empty});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("the show ended before its last scene: The files are corrupted\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("<cls>"), std::string::npos) << r.output;
}

}  // namespace
