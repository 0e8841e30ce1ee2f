#include "platform/web/page_pacer.h"

#include <emscripten.h>

#include "platform/web/page_bridge.h"

namespace platform {
namespace {

constexpr double CyclesPerMs = double(TimerInputHz) / 1000.0;
constexpr int PausedPollMs = 50;
constexpr double UnpacedYieldEveryMs = 100;

}  // namespace

double PagePacer::nowMs() const { return emscripten_get_now(); }

double PagePacer::pageMsAt(uint64_t cycles) const { return started_ ? originMs_ + double(cycles) / CyclesPerMs : 0; }

void PagePacer::breathe() {
    if (nowMs() - lastYieldMs_ < UnpacedYieldEveryMs) return;
    emscripten_sleep(0);
    lastYieldMs_ = nowMs();
}

uint64_t PagePacer::waitUntil(uint64_t cycles) {
    if (!started_) {  // the show's time from here on is the page's
        started_ = true;
        originMs_ = nowMs() - double(cycles) / CyclesPerMs;
    }
    for (;;) {
        if (kalmoraPagePaused()) {
            const double pausedAt = nowMs();
            while (kalmoraPagePaused() && !kalmoraPageQuitAsked()) emscripten_sleep(PausedPollMs);
            originMs_ += nowMs() - pausedAt;
        }
        const double hostMs = nowMs() - originMs_;
        const uint64_t host = hostMs <= 0 ? 0 : uint64_t(hostMs * CyclesPerMs);
        if (host >= cycles || kalmoraPageQuitAsked()) return host;
        // Whole milliseconds: the browser's timers are no finer, and a wake a little late is
        // counted as the time it is.
        const double waitMs = double(cycles - host) / CyclesPerMs;
        emscripten_sleep(unsigned(waitMs < 1 ? 0 : waitMs));
    }
}

}  // namespace platform
