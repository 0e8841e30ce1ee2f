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

// The overlay at 1:1 pixels (320 wide), on a translucent panel.
OverlayImage renderStudyOverlay(const StudyStatus& status, const ColourTable& colours);

struct OverlayRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const OverlayRect&, const OverlayRect&) = default;
};

// Where the window draws the overlay (`imageW` x `imageH` pixels) for a picture shown at `picture`
// in an output `outputH` tall: enlarged by a whole factor to about two thirds of the
// picture's width, in the bar under the picture when the window has one tall enough (nothing of the
// picture is covered), else over the picture's bottom left corner, so the top stays free.
OverlayRect placeStudyOverlay(const OverlayRect& picture, int outputH, int imageW, int imageH);

}  // namespace platform
