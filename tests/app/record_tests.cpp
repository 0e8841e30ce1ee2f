// --record: part two to a lossless video through ffmpeg. One video and one audio stream as long as
// the show; the frame of a chosen refresh decodes to exactly the picture of --frames at that time;
// a finished recording says so and exits 0; a missing ffmpeg, an unknown container, a folder that
// is not there, an ffmpeg that fails and a show cut short by an error are a clear message and no
// file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/png_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/stand_in_ffmpeg.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::kalmoraBinary;
using testing_support::runProcess;

using testing_support::expectNoRecordingLeft;
using testing_support::pathExists;
using testing_support::standInFfmpeg;

// kalmora recording part two, silent, with the stand-in ffmpeg in `bin` (and `before` in front).
testing_support::ProcessResult recordPartTwo(const std::string& bin, const std::string& video,
                                             std::vector<std::string> before = {}) {
    std::vector<std::string> argv = {kalmoraBinary()};
    argv.insert(argv.end(), before.begin(), before.end());
    argv.insert(argv.end(), {"--record", video, "--part2", "0", "-1", "255", "255", "0"});
    return runProcess(argv, "", {testing_support::pathWithFirst(bin)}, 60000);
}

std::string probe(const std::string& file, const std::string& what) {
    const auto r = runProcess({"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-show_entries", what, "-of",
                               "default=noprint_wrappers=1:nokey=1", file});
    return r.output;
}

// The first refresh at or after `ms`, as the frame capture picks it.
uint64_t refreshAtOrAfter(uint32_t ms) {
    uint64_t n = 0;
    while (platform::refreshStart(n) * 1000 / platform::TimerInputHz < ms) ++n;
    return n;
}

TEST(Record, PartTwoToALosslessVideo) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string video = dir + "/part2.mkv";
    const auto r = runProcess({kalmoraBinary(), "--record", video, "--stats", "--part2", "0", "-1", "255", "255", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("kalmora: recorded " + video + " ("), std::string::npos) << r.output;
    ASSERT_TRUE(pathExists(video));
    EXPECT_FALSE(pathExists(video + ".part"));

    // The show's length: where the last scene ended, plus the closing text's moment.
    const size_t at = r.output.find("# cpu_s");
    ASSERT_NE(at, std::string::npos) << r.output;
    const double showS = std::stod(r.output.substr(r.output.find("show_s", at) + 7));

    std::istringstream types(probe(video, "stream=codec_type"));
    std::vector<std::string> streams;
    for (std::string t; types >> t;) streams.push_back(t);
    ASSERT_EQ(streams, (std::vector<std::string>{"video", "audio"}));
    const double frames = std::stod(probe(video, "stream=nb_read_packets").substr(0, 12));
    const double frameS = 1000.0 / double(platform::RefreshDenominator);
    EXPECT_NEAR(frames * frameS, showS, frameS);
    EXPECT_NEAR(std::stod(probe(video, "format=duration")), showS, frameS);

    // A refresh of the car flight, decoded, against the PNG frame of the same moment.
    const uint32_t ms = 45000;
    const auto png = runProcess({kalmoraBinary(), "--frames", dir, "--at", "45", "--part2", "0", "-1", "255", "255", "0"});
    ASSERT_EQ(png.exitCode, 255) << png.output;
    int w = 0, h = 0;
    std::vector<uint8_t> want;
    ASSERT_TRUE(platform::readPngRgb(dir + "/" + platform::frameFileName(ms), w, h, want));
    const std::string raw = dir + "/frame.rgb";
    const auto decode = runProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", video, "-vf",
                                    "select=eq(n\\," + std::to_string(refreshAtOrAfter(ms)) + ")", "-frames:v", "1",
                                    "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    ASSERT_EQ(decode.exitCode, 0) << decode.output;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == want) << "decoded " << got.size() << " bytes";
}

// An encoder that, starting, wants a good piece of sound before it takes any frame (as ffmpeg may
// while it probes its inputs): the recording must neither hang nor lose anything on the way.
TEST(Record, AnEncoderThatReadsTheSoundFirstGetsEverything) {
    const std::string dir = standInFfmpeg("for a; do out=$a; done\n"
                                          "head -c 200000 <&3 > \"$out.sound-first\"\n"
                                          "cat <&3 >> \"$out.sound-first\" &\n"
                                          "wc -c > \"$out.frames\"\n"
                                          "wait\n"
                                          "wc -c < \"$out.sound-first\" > \"$out.sound\"\n"
                                          "cat \"$out.frames\" \"$out.sound\" > \"$out\"\n");
    const std::string video = dir + "/part2.mkv";
    const auto r = recordPartTwo(dir, video, {"--stats"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(video);
    uint64_t frameBytes = 0, soundBytes = 0;
    in >> frameBytes >> soundBytes;
    // Every refresh of the run as a 320 x 200 frame of four bytes a pixel, and all of its sound.
    const size_t at = r.output.find("# cpu_s ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const double showS = std::stod(r.output.substr(r.output.find("show_s ", at) + 7));
    const double frames = double(frameBytes) / (320.0 * 200 * 4);
    EXPECT_EQ(frameBytes % (320 * 200 * 4), 0u);
    EXPECT_NEAR(frames / 70.086, showS, 2 / 70.086);
    EXPECT_NEAR(double(soundBytes) / (48000 * 4), showS, 0.01);
}

TEST(Record, WithoutFfmpegOrWithAnUnknownContainerNothingIsWritten) {
    const std::string dir = testing_support::makeTempDirectory();
    const auto noFfmpeg = runProcess({kalmoraBinary(), "--record", dir + "/a.mp4", "--part2", "0", "-1", "255", "255", "0"},
                                     "", {"PATH=/nonexistent"});
    EXPECT_EQ(noFfmpeg.exitCode, 1);
    EXPECT_NE(noFfmpeg.output.find("needs the ffmpeg program"), std::string::npos) << noFfmpeg.output;
    const auto badName = runProcess({kalmoraBinary(), "--record", dir + "/a.avi", "--part2", "0", "-1", "255", "255", "0"});
    EXPECT_EQ(badName.exitCode, 1);
    EXPECT_NE(badName.output.find(".mp4"), std::string::npos) << badName.output;
    EXPECT_FALSE(pathExists(dir + "/a.mp4"));
    EXPECT_FALSE(pathExists(dir + "/a.avi"));
}

// An ffmpeg that fails says why: its exit status and the last four lines of its own message.
TEST(Record, AFailingFfmpegGivesItsReason) {
    const std::string dir = standInFfmpeg("echo 'an early line' >&2\n"
                                          "echo 'Input #0, rawvideo, from pipe:0' >&2\n"
                                          "echo 'Input #1, s16le, from pipe:3' >&2\n"
                                          "echo '[out#0/matroska] Could not write header: Invalid argument' >&2\n"
                                          "echo 'Conversion failed!' >&2\n"
                                          "exit 3\n");
    const std::string video = dir + "/part2.mkv";
    const auto r = recordPartTwo(dir, video);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("kalmora: ffmpeg failed (exit status 3); nothing written to " + video + "\n"
                            "  Input #0, rawvideo, from pipe:0\n"
                            "  Input #1, s16le, from pipe:3\n"
                            "  [out#0/matroska] Could not write header: Invalid argument\n"
                            "  Conversion failed!\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("an early line"), std::string::npos);
    expectNoRecordingLeft(video);
}

// A folder that is not there is said before anything runs: ffmpeg is never started.
TEST(Record, AFolderThatIsNotThereIsSaidFirst) {
    const std::string dir = standInFfmpeg("touch \"$(dirname \"$0\")/started\"\ncat > /dev/null\n");
    const std::string video = dir + "/no/part2.mkv";
    const auto r = recordPartTwo(dir, video);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "kalmora: cannot record to " + video + ": the folder " + dir + "/no does not exist\n");
    EXPECT_FALSE(pathExists(dir + "/started"));
}

// The show ends early through its fatal exit (here: no part-two pack): the program's own message,
// then the recording is said to be cut short, and there is no file, though the encoder finished.
TEST(Record, AShowCutShortByAnErrorLeavesNoFile) {
    const std::string dir = standInFfmpeg("for a; do out=$a; done\n"
                                          "cat <&3 > /dev/null &\n"
                                          "cat > \"$out\"\n"
                                          "wait\n");
    const std::string empty = testing_support::makeTempDirectory();
    const std::string video = dir + "/part2.mkv";
    const auto r = recordPartTwo(dir, video, {"--data", empty});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "The files are corrupted\nkalmora: the show ended before its end; nothing written to " + video +
                            "\n");
    expectNoRecordingLeft(video);
}

// The default .mp4 plays right in any player: H.264 High in 4:2:0 with AAC, the index at the front,
// square pixels at 4:3 with every source pixel 5 x 6, and its frames within 40 dB of the lossless
// recording enlarged the same way. Five seconds of one picture: the helicopter scene's, full of
// colour (4:2:0 itself holds 44 dB of it; pictures of pixel-fine colour edges hold less).
TEST(Record, TheDefaultMp4IsSquarePixelsAtFourByThreeAndCloseToTheLosslessOne) {
    const std::string dir = testing_support::makeTempDirectory();
    const std::string video = dir + "/title.mp4", lossless = dir + "/title.mkv";
    for (const std::string& file : {video, lossless}) {
        const auto r = runProcess({kalmoraBinary(), "--picture", "21", "--record", file});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    const auto fields = runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                    "stream=codec_name,profile,pix_fmt,width,height,sample_aspect_ratio", "-of",
                                    "compact=nokey=1", video});
    EXPECT_EQ(fields.output, "stream|h264|High|1600|1200|1:1|yuv420p\nstream|aac|LC\n");
    // The index (moov) comes before the media data (mdat): a browser plays while it downloads.
    const std::string bytes = testing_support::readWholeFile(video);
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));

    const auto psnr = runProcess(
        {"/usr/bin/ffmpeg", "-v", "info", "-i", video, "-i", lossless, "-lavfi",
         "[0:v]format=rgb24,settb=1/70086,setpts=N*1000[a];"
         "[1:v]scale=1600:1200:flags=neighbor,format=rgb24,settb=1/70086,setpts=N*1000[b];[a][b]psnr",
         "-f", "null", "-"});
    const size_t at = psnr.output.find(" min:");
    ASSERT_NE(at, std::string::npos) << psnr.output;
    EXPECT_GE(std::stod(psnr.output.substr(at + 5)), 40.0) << psnr.output.substr(psnr.output.rfind("PSNR"));

    // Today's native size stays an option: 320 x 200, shown at 4:3.
    const std::string native = dir + "/native.mp4";
    ASSERT_EQ(runProcess({kalmoraBinary(), "--picture", "21", "--record", native, "--record-scale", "native"}).exitCode, 0);
    EXPECT_EQ(runProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                          "stream=width,height,sample_aspect_ratio,display_aspect_ratio", "-select_streams", "v", "-of",
                          "compact=nokey=1", native})
                  .output,
              "stream|320|200|5:6|4:3\n");
}

}  // namespace
