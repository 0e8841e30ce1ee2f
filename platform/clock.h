// platform/clock.h — the PC's sense of time: timer channel 0 (1193180 Hz input, a programmable
// divisor, one tick handler), the display refresh with its vertical retrace (about 70.086 Hz in
// mode 13h) and a millisecond clock.
//
// Time is counted in timer input cycles since the machine started. In real time the steady clock
// drives it and a timer thread calls the tick handler; in virtual time nothing moves until the
// machine idles, and then time jumps to the next event (tick, retrace edge, millisecond mark), so
// every run sees the same sequence of events at the same times.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

enum class TimeMode { Real, Virtual };

// Real time kept by a host that has no threads (the web page): each wait of a virtual clock that
// has a pacer sleeps, giving the host its turn, until the host's clock reaches the moment waited
// for; time then moves to the host's time and every tick due by then is delivered. While the pacer
// does not pace (the run goes ahead to a later scene), the clock steps as any virtual clock does.
class HostPacer {
public:
    virtual ~HostPacer() = default;
    virtual bool pacing() = 0;
    // At each step while not pacing: the host may take a turn now and then.
    virtual void breathe() {}
    // Sleeps until the host's time reaches `cycles` or something the run must see happened; returns
    // the host's time in cycles (earlier or later than `cycles`).
    virtual uint64_t waitUntil(uint64_t cycles) = 0;
};

inline constexpr uint64_t TimerInputHz = 1193180;
// One display refresh of mode 13h: 1193180 / 70.086 input cycles (kept as a ratio for exactness).
inline constexpr uint64_t RefreshNumerator = 1193180ull * 1000;
inline constexpr uint64_t RefreshDenominator = 70086;
// How long the retrace bit stays set at the start of each refresh.
inline constexpr uint64_t RetraceCycles = TimerInputHz / 1000;  // about 1 ms

// Cycles from the start of the run to refresh number n.
constexpr uint64_t refreshStart(uint64_t n) { return n * RefreshNumerator / RefreshDenominator; }
// Number of the refresh that the moment `cycles` falls into (starts are rounded down to whole cycles,
// so the quotient alone can be one short or one over).
constexpr uint64_t refreshAt(uint64_t cycles) {
    uint64_t n = cycles * RefreshDenominator / RefreshNumerator;
    while (refreshStart(n + 1) <= cycles) ++n;
    while (n > 0 && refreshStart(n) > cycles) --n;
    return n;
}
// The first cycle of millisecond ms of the run.
constexpr uint64_t millisecondStart(uint64_t ms) { return (ms * TimerInputHz + 999) / 1000; }
// The longest a real-time wait sleeps, so that Ctrl-C is noticed soon (about 50 ms).
inline constexpr uint64_t MaxSleepCycles = TimerInputHz / 20;
// The longest a wait sleeps while the clock is paused, so that window keys are answered at once.
inline constexpr std::chrono::milliseconds PausedSleep{10};

class Clock {
public:
    explicit Clock(TimeMode mode);
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    TimeMode mode() const { return mode_; }

    // Cycles since the machine started.
    uint64_t now() const;
    uint32_t milliseconds() const { return uint32_t(now() * 1000 / TimerInputHz); }

    // Channel 0: divisor 1..65536 (0 written to the chip means 65536). Counting restarts at once.
    void programTimer(uint32_t divisor);
    uint32_t timerDivisor() const { return divisor_; }
    // The routine called at every timer interrupt (nullptr: none). In real time it runs on the
    // timer thread and must only touch atomics.
    void setTickHandler(std::function<void()> handler);

    // Input status bit 3: true during the vertical retrace at the start of each refresh.
    bool inRetrace() const;
    // Number of the refresh that the current time falls into.
    uint64_t refreshNumber() const;

    // Virtual time: jump to the next event (tick, retrace edge, millisecond mark) and deliver it;
    // every event comes in turn, so no wait can pass the moment it waits for. Real time: sleep
    // until `wakeAtCycles`, the next tick or wake(), whichever comes first, and at most
    // MaxSleepCycles; nothing else wakes the caller, so a wait costs next to nothing.
    void waitForNextEvent(uint64_t wakeAtCycles = UINT64_MAX);

    // Ends a real-time wait early (window events, signals).
    void wake();
    // A virtual clock from now on paced by the host (nullptr: unpaced again).
    void setHostPacer(HostPacer* pacer) { pacer_ = pacer; }

    // From virtual to real time: the clock goes on from the virtual moment at the pace of the
    // steady clock, and the timer thread takes over the ticks.
    void switchToRealTime();

    // Real time: the clock stops (time, the timer's ticks, the retraces) until resume(), which
    // goes on from the very cycle it stopped at: no time jumps and no tick is lost. A wait while
    // paused sleeps at most PausedSleep. Nothing happens in virtual time, where only waits move
    // the clock.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    // The machine was reset: back to cycle 0 on the deterministic clock, the timer at its
    // power-on divisor, no tick handler, the timer thread stopped.
    void restartVirtual();

private:
    uint64_t nextTickAt() const;
    void timerThreadLoop();
    void waitPaced(uint64_t wakeAtCycles);

    TimeMode mode_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    std::atomic<uint64_t> virtualNow_{0};
    uint32_t divisor_ = 65536;
    uint64_t timerPhase_ = 0;  // cycle at which the current divisor began counting
    uint64_t ticksSincePhase_ = 0;
    std::function<void()> handler_;
    HostPacer* pacer_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable timerChanged_;
    std::condition_variable eventArrived_;
    uint64_t tickSerial_ = 0;
    uint64_t timerGeneration_ = 0;
    bool stopping_ = false;
    bool wakeRequested_ = false;
    // Written by the thread that owns the clock, under the lock; the timer thread reads them under it.
    bool paused_ = false;
    uint64_t pausedAt_ = 0;
    std::thread timerThread_;
};

}  // namespace platform
