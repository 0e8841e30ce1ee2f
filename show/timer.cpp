#include "show/timer.h"

#include "show/program.h"

namespace show {

void startTimer(uint16_t rateHz) {
    ProgramVars& p = program();
    p.TickCounter.store(0);
    p.timerVectorSaved = true;
    std::atomic<uint32_t>* counter = &p.TickCounter;
    platform::Clock& clock = machine().clock();
    platform::SceneLog* log = &machine().sceneLog();
    // The handler only counts; it runs on the timer thread in real time.
    clock.setTickHandler([counter, log] {
        counter->fetch_add(1, std::memory_order_relaxed);
        log->noteTick();
    });
    const uint16_t divisor = timerDivisorFor(rateHz);
    clock.programTimer(divisor == 0 ? 65536u : divisor);
}

void stopTimer() {
    ProgramVars& p = program();
    if (!p.timerVectorSaved) return;
    platform::Clock& clock = machine().clock();
    clock.programTimer(65536);
    clock.setTickHandler(nullptr);
}

void waitMilliseconds(uint32_t delayMs) {
    platform::Machine& m = machine();
    platform::Clock& clock = m.clock();
    // Only the clock ends this wait: it sleeps until the first cycle of its last millisecond.
    const uint64_t startMs = clock.now() * 1000 / platform::TimerInputHz;
    const uint64_t deadline = platform::millisecondStart(startMs + delayMs);
    while (clock.now() < deadline) m.idleUntil(deadline);
}

}  // namespace show
