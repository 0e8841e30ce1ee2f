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
    const uint32_t start = m.clock().milliseconds();
    while (m.clock().milliseconds() - start < delayMs) m.idle();
}

}  // namespace show
