#include "platform/web/canvas_display.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/display_image.h"
#include "platform/terminal_guard.h"
#include "platform/web/page_bridge.h"

namespace platform {
namespace {

constexpr uint64_t OverlayEveryCycles = TimerInputHz / 10;  // the overlay's figures ten times a second

}  // namespace

CanvasDisplay::CanvasDisplay(const PagePacer* pacer, std::function<bool()> live, std::vector<uint32_t> captureTimesMs)
    : pacer_(pacer), live_(std::move(live)), captureTimesMs_(std::move(captureTimesMs)) {
    rgba_.resize(size_t(ScreenWidth) * ScreenHeight * 4);
}

void CanvasDisplay::modeChanged(VideoMode mode) { kalmoraPageVideoMode(mode == VideoMode::Graphics13h ? 1 : 0); }

void CanvasDisplay::pumpEvents() {
    if (kalmoraPageQuitAsked()) throw QuitRequested();
    study_ = kalmoraPageStudyShown() != 0;
}

void CanvasDisplay::refresh(const Video& video, uint64_t cycles) {
    pumpEvents();  // at every refresh: Escape and Tab answer within one
    if (video.mode() != VideoMode::Graphics13h || !live_()) return;
    if (!captureTimesMs_.empty()) {
        const uint64_t nowMs = cycles * 1000 / TimerInputHz;
        if (nextCapture_ >= captureTimesMs_.size() || captureTimesMs_[nextCapture_] > nowMs) return;
        drawPicture(video, 0);
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016" PRIx64, displayHash(video));
        while (nextCapture_ < captureTimesMs_.size() && captureTimesMs_[nextCapture_] <= nowMs) {
            kalmoraPageCaptured(captureTimesMs_[nextCapture_++], hash);
        }
        return;
    }
    drawPicture(video, pacer_ ? pacer_->pageMsAt(refreshStart(refreshAt(cycles))) : 0);
    drawOverlay(video, cycles);
}

// Video memory through the colour table, the visible rows stretched to the 200 lines, unless the
// picture is the one drawn last.
void CanvasDisplay::drawPicture(const Video& video, double dueMs) {
    if (last_.changedTo(video)) displayImageRgba(video, rgba_.data());
    kalmoraPagePicture(rgba_.data(), dueMs);  // the page shows it again at its time, even if unchanged
}

void CanvasDisplay::drawOverlay(const Video& video, uint64_t cycles) {
    if (!study_) {
        if (overlayShown_) kalmoraPageOverlay(nullptr, 0, 0);
        overlayShown_ = false;
        return;
    }
    if (overlayShown_ && cycles - overlayDrawnAt_ < OverlayEveryCycles) return;
    overlayShown_ = true;
    overlayDrawnAt_ = cycles;
    const OverlayImage image = renderStudyOverlay(status_, video.colours());
    kalmoraPageOverlay(image.rgba.data(), image.width, image.height);
}

std::unique_ptr<Display> makeWindowDisplay(const WindowOptions&) {
    return std::make_unique<CanvasDisplay>(nullptr, [] { return true; });
}

}  // namespace platform
