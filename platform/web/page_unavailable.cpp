// What the web page has no use for: video recordings (ffmpeg) and PNG frames or hash files (the
// page reads its pictures back from the canvas, see canvas_display.h). The machine names both
// (the members it calls are defined here to match platform/display.h and video_recorder.h); the
// page never asks for them, and if it did their constructors would refuse with a message.
#include <stdexcept>

#include "platform/display.h"
#include "platform/video_recorder.h"

namespace platform {

FrameCapture::FrameCapture(std::string, std::vector<uint32_t>, std::string) {
    throw std::runtime_error("the web page writes no frame files (its canvas is read back instead)");
}
void FrameCapture::refresh(const Video&, uint64_t) {}
std::vector<uint32_t> FrameCapture::finish() { return {}; }

VideoRecorder::VideoRecorder(const RecordOptions&, SoundCard*) {
    throw std::runtime_error("the web page makes no video recordings");
}
VideoRecorder::~VideoRecorder() = default;
void VideoRecorder::refresh(const Video&, uint64_t) {}
RecordingOutcome VideoRecorder::finish(uint64_t, bool) { return {}; }
void VideoRecorder::mixed(uint64_t, std::span<const int16_t>) {}

}  // namespace platform
