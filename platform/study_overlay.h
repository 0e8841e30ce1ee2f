// platform/study_overlay.h — the study overlay of the window: what the show is doing now (scene,
// show time, the tick counter, the music's order and row, frames per second) and the colour table
// as a strip. It is drawn on the host's picture only, never into video memory, so frames, hashes
// and recordings never contain it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace platform {

struct StudyStatus {
    std::string scene;             // "1.3 vivid"; empty between scenes
    uint32_t showTimeMs = 0;
    bool haveTicks = false;        // a program with a tick counter is running
    uint32_t tickCounter = 0;
    int musicOrder = -1;           // -1: no music
    int musicRow = -1;
    double framesPerSecond = 0;    // frames presented over the last second
    bool paused = false;           // the viewer paused the show
};

struct OverlayImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4, straight alpha
};

// The overlay at 1:1 pixels (320 wide); the window draws it scaled over the top of the picture.
OverlayImage renderStudyOverlay(const StudyStatus& status, const ColourTable& colours);

}  // namespace platform
