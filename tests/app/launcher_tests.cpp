/*
 * Runs the built launcher as a separate process and judges it by its exit code, its output and the
 * PNG frames it writes. Bad options must end with code 2, and packs that are absent, cut short or
 * not regular files with code 255. Tests that need a particular pack prepare it in a fresh
 * temporary folder passed with --data, so no run sees another's files. The frame tests share one
 * small synthetic pack whose colours are known in advance.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::kalmoraBinary;
using testing_support::runProcess;

TEST(Launcher, BadOptionsPrintOneLineAndExitWithCode2) {
    // Covers unknown options, absent or malformed values, values out of range, and options given
    // without the one they depend on, such as --frames without --at. The long number is 2^64, one
    // more than 64 bits can hold.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--scale"}, {"--scale", "0"}, {"--scale", "x"}, {"--at", "1,x", "--frames", "d"},
        {"--frames", "d"}, {"--picture", "99"}, {"--hashes", "h"}, {"--record-rate", "50"}, {"--record-scale", "17"},
        {"--record-scale", "0"}, {"--at", "18446744073709551616", "--hashes", "h"}, {"--at", "4000001", "--hashes", "h"}};
    for (const auto& args : cases) {
        std::vector<std::string> argv{kalmoraBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(Launcher, HelpAndVersion) {
    const auto help = runProcess({kalmoraBinary(), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--virtual-time"), std::string::npos);
    const auto version = runProcess({kalmoraBinary(), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(version.output.rfind("kalmora ", 0), 0u);
}

TEST(Launcher, AMissingPackIsReportedByTheProgram) {
    const std::string empty = testing_support::makeTempDirectory();
    const auto r = runProcess({kalmoraBinary(), "--data", empty, "--headless", "--virtual-time", "--picture", "1"});
    EXPECT_EQ(r.exitCode, 255);
    // Comparing the whole output also proves that nothing else was printed.
    EXPECT_EQ(r.output, "The files are corrupted\n");
}

// A pack that is a FIFO (or any file that is not a regular one) is refused as a missing pack is, with
// the program's own message, and the open never waits for a writer.
TEST(Launcher, APackThatIsNotARegularFileIsReportedAsAMissingOne) {
    struct Case {
        const char* pack;
        std::vector<std::string> args;
        std::string input;
    };
    // The input "0" picks silence on the setup screen, so that run gets past the question. The
    // numbers after --part2 are device, port, IRQ, DMA and quality: one run is silent, the other
    // uses device 1 and so also needs a driver.
    const Case cases[] = {
        {"kalmora.exe", {"--picture", "1"}, ""},
        {"kalmora.exe", {}, "0"},
        {"kalmora.dat", {"--part2", "0", "-1", "255", "255", "0"}, ""},
        {"kalmora.dat", {"--part2", "1", "-1", "255", "255", "2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + " " + (c.args.empty() ? "" : c.args[0]) + " " + c.input);
        std::string outputs[2];
        // The first pass leaves the folder empty and the second puts a FIFO in the pack's place,
        // giving two outputs to compare.
        for (int fifo = 0; fifo < 2; ++fifo) {
            const std::string dir = testing_support::makeTempDirectory();
            if (fifo) {
                // Nothing ever opens the other end, so a plain blocking open for reading would
                // hang here.
                ASSERT_EQ(::mkfifo((dir + "/" + c.pack).c_str(), 0644), 0);
            }
            std::vector<std::string> argv{kalmoraBinary(), "--data", dir, "--headless", "--virtual-time"};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            const auto r = runProcess(argv, c.input, {"SDL_AUDIODRIVER=dummy"}, 20000);
            EXPECT_EQ(r.exitCode, 255) << "signal " << r.signal;
            outputs[fifo] = r.output;
        }
        // Two silent failures would also compare equal, so the output must hold something first.
        EXPECT_FALSE(outputs[0].empty());
        EXPECT_EQ(outputs[1], outputs[0]);
    }
}

// The built part-one pack cut inside the header of its final picture (resource 28): the program
// stops with its message rather than showing a picture of nothing.
TEST(Launcher, APackCutInsideAPictureHeaderIsReportedAsCorrupted) {
    const std::string whole = testing_support::readWholeFile(std::string(KALMORA_BINARY_DIR) + "/kalmora.exe");
    const auto table = resources::sizeTable(resources::ProgramId::PartOne);
    size_t pictureAt = 0;
    // Resources lie one after another in table order, so the sizes of entries 0 to 27 add up to
    // the start of resource 28.
    for (size_t k = 0; k < 28; ++k) pictureAt += size_t(table[k].size);
    ASSERT_GT(whole.size(), pictureAt + 772);
    // The cuts keep nothing of the picture, just the 768 bytes of a palette of 256 three-byte
    // colours, or two or three bytes more. The check above makes sure each cut really removes
    // something.
    for (const size_t kept : {size_t(0), size_t(768), size_t(770), size_t(771)}) {
        SCOPED_TRACE(kept);
        const std::string dir = testing_support::makeTempDirectory();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the launcher reads it.
        std::ofstream(dir + "/kalmora.exe", std::ios::binary) << whole.substr(0, pictureAt + kept);
        const auto r = runProcess({kalmoraBinary(), "--data", dir, "--headless", "--virtual-time", "--picture", "28"});
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.output, "The files are corrupted\n");
    }
}

// A part-one pack whose resource 28 is a 320 x 200 picture of four colour bands.
std::string bandedPack() {
    const std::string dir = testing_support::makeTempDirectory();
    std::vector<uint8_t> palette(768, 0);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}};
    // Only entries 10 to 13 get a colour, entry 10 at bytes 30 to 32. The rest stay black, so a
    // wrong index would show.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) palette[size_t(10 + i) * 3 + size_t(c)] = colours[i][c];
    std::vector<uint8_t> encoded;
    for (int band = 0; band < 4; ++band) {
        // A band is 50 rows of 320 pixels. The count has six bits, so a run holds at most 63
        // pixels: 16000 pixels take 253 full runs and one of 61, each stored as a count byte and a
        // colour byte.
        int left = 16000;
        while (left > 0) {
            const int run = std::min(left, 63);
            encoded.push_back(uint8_t(0xC0 | run));
            encoded.push_back(uint8_t(10 + band));
            left -= run;
        }
    }
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne,
                                   {{28, testing_support::fgdBytes(palette, 320, 200, encoded)}});
    return dir;
}

TEST(Launcher, FramesShowThePictureInItsColours) {
    const std::string pack = bandedPack();
    const std::string out = testing_support::makeTempDirectory();
    const auto r = runProcess({kalmoraBinary(), "--data", pack, "--picture", "28", "--frames", out, "--at", "0.5,1"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Frame files are named by milliseconds, so 0.5 seconds is frame 500.
    ASSERT_TRUE(platform::readPngRgb(out + "/" + platform::frameFileName(500), w, h, rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    auto px = [&](int x, int y) {
        const size_t i = size_t(y * 320 + x) * 3;
        return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    // 8-bit palette -> 6-bit DAC -> 8-bit display: 255 stays 255, 128 becomes 32 -> 130.
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0}));
    // Rows 0, 60, 120 and 199 fall in bands 0 to 3, one sample in each.
    EXPECT_EQ(px(319, 60), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(px(100, 120), (std::vector<int>{0, 0, 255}));
    // Going to six bits divides by 4, and coming back repeats the top bits at the bottom: 64
    // becomes 16, then 64 + 1 = 65, while 32 becomes 8 and returns as 32.
    EXPECT_EQ(px(5, 199), (std::vector<int>{130, 65, 32}));
}

TEST(Launcher, VirtualTimeGivesTheSameFramesInEveryRun) {
    const std::string pack = bandedPack();
    std::string frames[2];
    for (std::string& f : frames) {
        // A new folder for each run keeps the second from passing on a frame the first left
        // behind.
        const std::string out = testing_support::makeTempDirectory();
        const auto r = runProcess({kalmoraBinary(), "--data", pack, "--picture", "28", "--frames", out, "--at", "0.25"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        f = testing_support::readWholeFile(out + "/" + platform::frameFileName(250));
    }
    // Rules out two empty reads passing as equal. The next check then compares the files byte for
    // byte, encoding included.
    EXPECT_FALSE(frames[0].empty());
    EXPECT_EQ(frames[0], frames[1]);
}

}  // namespace
