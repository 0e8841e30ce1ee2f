// platform/web/canvas_display.h — the web page's display: each refresh of mode 13h as an RGBA
// picture for the page's canvas (which scales it to 4:3 with crisp pixels and paces it, exact or
// blended), the study overlay when the viewer shows it, and the viewer's Escape. With capture
// times (tests) only the first refresh at or after each time is drawn, and the page is told each
// one with the display's hash, so that it can read back what its canvas shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/display_image.h"
#include "platform/web/page_pacer.h"

namespace platform {

class CanvasDisplay final : public Display {
public:
    // `pacer` (may be nullptr: pictures are due at once) puts each refresh on the page's clock;
    // `live` says whether the run has reached the scene it starts at (before it nothing is drawn).
    CanvasDisplay(const PagePacer* pacer, std::function<bool()> live, std::vector<uint32_t> captureTimesMs = {});

    void refresh(const Video& video, uint64_t cycles) override;
    void modeChanged(VideoMode mode) override;
    void pumpEvents() override;
    bool wantsStudyStatus() const override { return study_; }
    void studyStatus(const StudyStatus& status) override { status_ = status; }

private:
    void drawPicture(const Video& video, double dueMs);
    void drawOverlay(const Video& video, uint64_t cycles);

    const PagePacer* pacer_;
    std::function<bool()> live_;
    std::vector<uint32_t> captureTimesMs_;
    size_t nextCapture_ = 0;
    bool study_ = false;
    bool overlayShown_ = false;
    uint64_t overlayDrawnAt_ = 0;
    StudyStatus status_;
    std::vector<uint8_t> rgba_;
    LastPicture last_;  // the picture drawn last
};

}  // namespace platform
