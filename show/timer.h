// show/timer.h — the tick timer: timer channel 0 reprogrammed to a rate, and a tick handler that
// counts its interrupts in TickCounter. Animations compute their state from elapsed ticks, so a slow
// machine skips frames rather than slowing down.
#pragma once

#include <cstdint>

namespace show {

// 1193180 / rate, truncated; only the low 16 bits reach the chip (0 there means 65536).
constexpr uint16_t timerDivisorFor(uint16_t rateHz) { return uint16_t(1193180u / rateHz); }

// Zeroes TickCounter, installs the tick handler and programs channel 0 for `rateHz`.
void startTimer(uint16_t rateHz);
// Standard rate (divisor 65536) and the previous handler back; nothing when never started.
void stopTimer();

// Milliseconds waited in a busy loop on the machine's millisecond clock (standard timer rate).
void waitMilliseconds(uint32_t delayMs);

}  // namespace show
