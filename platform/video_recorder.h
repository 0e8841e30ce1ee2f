// platform/video_recorder.h — a recording of the run as a video file with its music, made by the
// `ffmpeg` program: every display refresh of the machine becomes a frame (or, at 60 frames per
// second, a blend of the two refreshes nearest in time), and the mix the offline sound card renders
// for the same moments (taken as it is made) becomes the audio track. Frames and samples go to
// ffmpeg through two pipes; nothing is written to disk but the video, first under a temporary name
// that becomes the final one only when the show reached its end and ffmpeg finished without error.
// A recording is complete or it is not there: when the run is interrupted (Ctrl-C, SIGTERM, SIGHUP,
// also while ffmpeg has stopped reading) or cut short by an error, ffmpeg is stopped (SIGTERM, then
// SIGKILL after a short grace), waited for, and its partial file and log are removed. ffmpeg runs
// in a process group of its own, so that the terminal's Ctrl-C reaches only us, and dies with us.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sound_card.h"

namespace platform {

// --record-scale native: the show's own 320 x 200, marked to be shown at 4:3 (sample aspect 5:6).
inline constexpr int RecordScaleNative = -1;
// The default .mp4 frame: every pixel 5 wide and 6 tall, so square pixels at 4:3 (1600 x 1200)
// that any player shows right, and every source pixel the same size.
inline constexpr int RecordDefaultHeight = 1200;

struct RecordOptions {
    std::string file;      // .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC, lossless)
    bool rate60 = false;   // false: one frame per refresh (70.086 Hz); true: 60 frames per second
    // 0: the container's default (.mp4 1600 x 1200, .mkv native); RecordScaleNative; 1..16:
    // 320N x 240N; larger: that height at 4:3
    int scale = 0;
    uint32_t expectedMs = 0;  // the show time the recording should reach, for the progress bar
    uint32_t expectedMsWithSound = 0;  // the same when the run has sound (0: as expectedMs)
    bool progress = true;     // a progress bar on standard error when it is a terminal
};

// "" when the options can be recorded, else a one-line reason (unknown container, ffmpeg missing,
// a folder that is not there or not writable).
std::string checkRecordOptions(const RecordOptions& options);

// The frame size of a recording: `scale` as in RecordOptions, 0 taken as native.
void recordFrameSize(int scale, int& width, int& height);
// The scale a recording uses: the container's default for 0.
int effectiveRecordScale(const RecordOptions& options);

// The FFV1 slices of a lossless recording on `cores` cores: 0 (the encoder's own choice) below
// four, else the largest of 4, 6, 9 and 12 the cores can keep busy.
int losslessSlices(int cores);

// One output frame of `width` x `height` RGB from a 320 x 200 RGB picture, rows and columns
// enlarged by the nearest source pixel. An output row from the same source row as the one above it
// is a copy of that row.
void scaleNearest(const std::vector<uint8_t>& source, int width, int height, std::vector<uint8_t>& out);

// How a recording ended, and the line that says so.
struct RecordingOutcome {
    bool written = false;  // the file is under its name
    std::string message;   // "kalmora: recorded FILE (S s)", or why nothing was written
};

class VideoRecorder final : public Display, private MixSink {
public:
    // Starts ffmpeg; throws OutputError with a readable message when it cannot.
    VideoRecorder(const RecordOptions& options, SoundCard* soundCard);
    // A recording never finished is discarded, and that is said on standard error.
    ~VideoRecorder() override;

    void refresh(const Video& video, uint64_t cycles) override;
    // Ends the recording at `cycles`. When the show reached its end (`showComplete`) and no
    // interrupt came: sends the rest of the sound, closes the pipes, waits for ffmpeg and moves the
    // file to its name. Otherwise, or when that fails, nothing is left.
    RecordingOutcome finish(uint64_t cycles, bool showComplete);

private:
    // The card's mix as it is made: kept only until the audio track has taken it.
    void mixed(uint64_t firstFrame, std::span<const int16_t> samples) override;
    void writeFrame(const std::vector<uint8_t>& rgb);
    void writeAudioUpTo(uint64_t cycles);
    // Bytes on their way to one of ffmpeg's pipes: written up to `written`.
    struct Outbox {
        std::vector<uint8_t> bytes;
        size_t written = 0;
    };
    // Queues bytes for a pipe and writes what the pipes take.
    void send(Outbox& box, const void* data, size_t bytes);
    // Writes the queues as far as the pipes take them, waiting for room while more than
    // `keepAtMost` bytes are queued.
    void pumpQueues(size_t keepAtMost);
    // Stops ffmpeg for good and removes its files.
    void discard();
    std::string lastLogLines() const;
    void showProgress(const Video& video, uint64_t cycles);

    RecordOptions options_;
    SoundCard* soundCard_;
    std::string temporaryFile_;
    std::string logFile_;
    int width_ = 320, height_ = 200;
    pid_t ffmpeg_ = -1;
    int videoPipe_ = -1, audioPipe_ = -1;
    bool failed_ = false;      // ffmpeg stopped taking what we send, or an interrupt came
    bool heardSound_ = false;  // the sound card mixed: the run has sound
    bool finished_ = false;
    std::vector<uint8_t> current_, previous_, scaled_, blended_, bgr0_;
    bool fourBytes_ = false;  // frames go to ffmpeg as bgr0 rather than rgb24
    uint64_t previousCycles_ = 0, lastCycles_ = 0;
    bool havePrevious_ = false;
    uint64_t framesOut_ = 0;       // output frames written (60 Hz mode)
    uint64_t audioFramesOut_ = 0;  // stereo sample frames written
    std::vector<int16_t> audioChunk_;  // the samples of one write, reused
    static constexpr size_t QueueLimit = size_t(256) << 20;
    Outbox videoOut_, audioOut_;
    std::vector<int16_t> pendingMix_;  // mixed frames not yet written, from frame pendingStart_ on
    uint64_t pendingStart_ = 0;
    bool progressShown_ = false;
    double startedAt_ = 0, lastProgressAt_ = 0;
};

}  // namespace platform
