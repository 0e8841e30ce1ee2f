// platform/web/page_pacer.h — real time in the web page. The page has one thread: the show runs on
// it and gives the browser its turn only inside waits (emscripten_sleep, unwound by ASYNCIFY). The
// pacer keeps the show's clock on the page's clock (performance.now) less the time spent paused
// (Space, or the page hidden), so nothing moves while paused and the show goes on where it was.
// Before the scene the run starts at, it does not pace: the show runs ahead on the deterministic
// clock as fast as it can (as the desktop's --start-at does), yielding now and then so that the
// page stays responsive.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform {

class PagePacer final : public HostPacer {
public:
    // `live`: whether the run is at or past the scene it starts at (always, without one).
    explicit PagePacer(std::function<bool()> live) : live_(std::move(live)) {}
    bool pacing() override { return live_(); }
    void breathe() override;
    uint64_t waitUntil(uint64_t cycles) override;
    // The page's clock (ms) at which the show reaches `cycles`, for pictures due then.
    double pageMsAt(uint64_t cycles) const;

private:
    double nowMs() const;
    std::function<bool()> live_;
    bool started_ = false;
    double originMs_ = 0;      // page time of cycle 0, moved on by every pause
    double lastYieldMs_ = 0;   // unpaced: when the browser last had its turn
};

}  // namespace platform
