/*
 * Counts time in timer input cycles from one of two sources: a stored virtual moment that waits
 * move forward, or the steady clock measured from start_. Tick times follow from the phase, the
 * divisor and the ticks counted so far. In virtual time the waiting caller delivers ticks; in real
 * time the timer thread does and then wakes the waiter. The mutex guards the state shared with
 * that thread and is released while a tick handler runs.
 */
#include "platform/clock.h"

#include <algorithm>

namespace platform {
namespace {

// Whole microseconds and the rest are scaled apart, because nanoseconds times 1193180 would
// overflow 64 bits after about 4.3 hours. Zero or negative durations give 0.
uint64_t cyclesFromDuration(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    if (ns <= 0) return 0;
    return uint64_t(ns) / 1000 * TimerInputHz / 1000000 + (uint64_t(ns) % 1000) * TimerInputHz / 1000000000;
}

// Rounds down, so a trip there and back can lose a cycle: 1193181 cycles become 1000000838 ns,
// which cyclesFromDuration reads as 1193180.
std::chrono::steady_clock::duration durationFromCycles(uint64_t cycles) {
    return std::chrono::nanoseconds(cycles / TimerInputHz * 1000000000ull +
                                    (cycles % TimerInputHz) * 1000000000ull / TimerInputHz);
}

}  // namespace

Clock::Clock(TimeMode mode) : mode_(mode) {
    if (mode_ == TimeMode::Real) timerThread_ = std::thread([this] { timerThreadLoop(); });
}

Clock::~Clock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    timerChanged_.notify_all();
    if (timerThread_.joinable()) timerThread_.join();
}

uint64_t Clock::now() const {
    if (mode_ == TimeMode::Virtual) return virtualNow_.load();
    if (paused_) return pausedAt_;
    return cyclesFromDuration(std::chrono::steady_clock::now() - start_);
}

void Clock::programTimer(uint32_t divisor) {
    {
        std::lock_guard lock(mutex_);
        divisor_ = divisor == 0 || divisor > 65536 ? 65536 : divisor;
        timerPhase_ = now();
        ticksSincePhase_ = 0;
        // A new generation makes the timer thread drop the deadline it computed from the old
        // divisor.
        ++timerGeneration_;
    }
    timerChanged_.notify_all();
}

void Clock::setTickHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// The caller holds the mutex. Counting from the phase keeps a late tick from delaying later ones:
// phase 1000, divisor 100 and 2 ticks counted give 1300.
uint64_t Clock::nextTickAt() const { return timerPhase_ + (ticksSincePhase_ + 1) * divisor_; }

bool Clock::inRetrace() const {
    const uint64_t t = now();
    const uint64_t n = refreshNumber();
    return t - refreshStart(n) < RetraceCycles;
}

uint64_t Clock::refreshNumber() const { return refreshAt(now()); }

void Clock::waitForNextEvent(uint64_t wakeAtCycles) {
    const uint64_t t = now();
    if (mode_ == TimeMode::Virtual && pacer_) {
        if (pacer_->pacing()) {
            waitPaced(wakeAtCycles);
            return;
        }
        pacer_->breathe();
    }
    if (mode_ == TimeMode::Virtual) {
        const uint64_t n = refreshNumber();
        const uint64_t retraceOn = refreshStart(n + 1);
        const uint64_t retraceOff = refreshStart(n) + RetraceCycles;
        uint64_t next = retraceOn;
        // Once the retrace is over, its end lies in the past and must not be chosen. From cycle 0
        // at the default divisor, the first stops are 1193 (retrace end) and 1194 (millisecond 1).
        if (retraceOff > t) next = std::min(next, retraceOff);
        next = std::min(next, millisecondStart(t * 1000 / TimerInputHz + 1));
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            const uint64_t tick = nextTickAt();
            if (tick <= next) {
                next = tick;
                ++ticksSincePhase_;
                handler = handler_;
            }
        }
        // Even an overdue tick moves time on by a cycle, so repeated waits cannot stall. The
        // handler runs after the store and sees the new time.
        virtualNow_.store(std::max(next, t + 1));
        if (handler) handler();
        return;
    }

    if (paused_) {
        std::unique_lock lock(mutex_);
        eventArrived_.wait_for(lock, PausedSleep, [&] { return wakeRequested_ || !paused_; });
        wakeRequested_ = false;
        return;
    }
    const uint64_t next = std::min(wakeAtCycles, t + MaxSleepCycles);
    if (next <= t) return;
    std::unique_lock lock(mutex_);
    // A changed serial means a tick was counted during this wait. An earlier wake() leaves its
    // flag set and ends the wait at once.
    const uint64_t serial = tickSerial_;
    eventArrived_.wait_until(lock, start_ + durationFromCycles(next),
                             [&] { return tickSerial_ != serial || wakeRequested_; });
    wakeRequested_ = false;
}

void Clock::waitPaced(uint64_t wakeAtCycles) {
    const uint64_t t = virtualNow_.load();
    uint64_t tick = 0;
    {
        std::lock_guard lock(mutex_);
        tick = nextTickAt();
    }
    const uint64_t host = pacer_->waitUntil(std::min({wakeAtCycles, tick, t + MaxSleepCycles}));
    if (host <= t) return;
    virtualNow_.store(host);
    // Every tick due by now, as a timer thread would have counted them while the program worked.
    for (;;) {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            // Looked up afresh each round, since a handler may reprogram the timer. With phase 0
            // and divisor 100, a host step from 50 to 350 delivers the ticks of 100, 200 and 300.
            if (nextTickAt() > host) break;
            ++ticksSincePhase_;
            handler = handler_;
        }
        if (handler) handler();
    }
}

void Clock::switchToRealTime() {
    if (mode_ == TimeMode::Real) return;
    {
        std::lock_guard lock(mutex_);
        // Placing the start in the past lets now() continue from the virtual moment; the tick
        // phase and count carry over unchanged.
        start_ = std::chrono::steady_clock::now() - durationFromCycles(virtualNow_.load());
        mode_ = TimeMode::Real;
    }
    timerThread_ = std::thread([this] { timerThreadLoop(); });
}

void Clock::pause() {
    if (mode_ != TimeMode::Real) return;
    {
        std::lock_guard lock(mutex_);
        if (paused_) return;
        // Read before paused_ is set, because now() returns pausedAt_ from then on.
        pausedAt_ = now();
        paused_ = true;
    }
    timerChanged_.notify_all();
}

void Clock::resume() {
    {
        std::lock_guard lock(mutex_);
        if (!paused_) return;
        // One cycle more than the moment it stopped: rounding to nanoseconds and back never lets
        // the clock read a moment before it.
        start_ = std::chrono::steady_clock::now() - durationFromCycles(pausedAt_ + 1);
        paused_ = false;
    }
    timerChanged_.notify_all();
    eventArrived_.notify_all();
}

void Clock::restartVirtual() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    timerChanged_.notify_all();
    // The thread needs the mutex to leave its loop, so it is joined with the lock released.
    // stopping_ is cleared only after the join, or the thread might miss it.
    if (timerThread_.joinable()) timerThread_.join();
    std::lock_guard lock(mutex_);
    mode_ = TimeMode::Virtual;
    start_ = std::chrono::steady_clock::now();
    virtualNow_.store(0);
    divisor_ = 65536;
    timerPhase_ = 0;
    ticksSincePhase_ = 0;
    handler_ = nullptr;
    tickSerial_ = 0;
    ++timerGeneration_;
    stopping_ = false;
    wakeRequested_ = false;
    paused_ = false;
    pausedAt_ = 0;
}

void Clock::wake() {
    {
        std::lock_guard lock(mutex_);
        wakeRequested_ = true;
    }
    eventArrived_.notify_all();
}

void Clock::timerThreadLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (paused_) {
            // A tick due before the pause that was not delivered yet comes right after it.
            timerChanged_.wait(lock, [&] { return stopping_ || !paused_; });
            continue;
        }
        const uint64_t due = nextTickAt();
        const uint64_t generation = timerGeneration_;
        const auto deadline = start_ + durationFromCycles(due);
        timerChanged_.wait_until(lock, deadline,
                                 [&] { return stopping_ || timerGeneration_ != generation || paused_; });
        if (stopping_) break;
        if (paused_ || timerGeneration_ != generation || now() < due) continue;  // paused, reprogrammed, or early
        ++ticksSincePhase_;
        ++tickSerial_;
        if (handler_) {
            // Called through a copy with the lock released, so setTickHandler can replace the
            // handler meanwhile and a slow one does not hold up other threads.
            auto handler = handler_;
            lock.unlock();
            handler();
            lock.lock();
        }
        eventArrived_.notify_all();
    }
}

}  // namespace platform
