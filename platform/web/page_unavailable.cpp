// What the web page has no use for: video recordings (ffmpeg) and PNG frames or hash files (the
// page reads its pictures back from the canvas, see canvas_display.h). The machine's constructor
// names both; the page never asks for them, and if it did they would refuse with a message.
#include <stdexcept>

#include "platform/display.h"
#include "platform/video_recorder.h"

namespace platform {

FrameCapture::FrameCapture(std::string, std::vector<uint32_t>, std::string) {
    throw std::runtime_error("the web page writes no frame files (its canvas is read back instead)");
}
void FrameCapture::refresh(const Video&, uint64_t) {}

VideoRecorder::VideoRecorder(const RecordOptions&, SoundCard*) {
    throw std::runtime_error("the web page makes no video recordings");
}
VideoRecorder::~VideoRecorder() = default;
void VideoRecorder::refresh(const Video&, uint64_t) {}
std::string VideoRecorder::finish(uint64_t) { return ""; }
void VideoRecorder::mixed(uint64_t, std::span<const int16_t>) {}

}  // namespace platform
