// Pacing of the waits in real time, on a headless machine with the wall clock: how many times
// waitRetrace returns in 3 s (one return per display refresh is due, 70.086 a second), how long a
// 30-step fade takes (31 colour-table writes, one per refresh), and how much processor time the
// 8-second final wait of a silent run costs (getrusage, every thread of the process: processor
// time, wake-ups, and the major page faults that a machine short of memory adds). Run with
// --benchmark_filter=RealTime; each case runs once, as its own figure.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "show/program.h"
#include "show/timer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Usage {
    double cpuSeconds = 0;  // user and system time of every thread
    long wakeUps = 0;       // voluntary context switches: each sleep that ended
    long majorFaults = 0;   // pages read back from disk (a machine short of memory shows here)
};

Usage usage() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw, u.ru_majflt};
}

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A part-one program on a real-time machine without a window, in mode 13h with the timer at 60 Hz.
struct RealTimeProgram {
    platform::Machine machine{realTimeOptions(), std::make_unique<platform::ScriptedConsole>()};
    show::ProgramRun run{machine, resources::ProgramId::PartOne};
    RealTimeProgram() {
        gfx::setGraphicsMode();
        show::startTimer(60);
    }
    ~RealTimeProgram() { show::stopTimer(); }
    static platform::MachineOptions realTimeOptions() {
        platform::MachineOptions o;
        o.window = false;
        return o;
    }
};

void BM_RealTimeRetraceReturnsIn3s(benchmark::State& state) {
    for (auto _ : state) {
        RealTimeProgram p;
        gfx::waitRetrace();  // start on a retrace
        const Usage before = usage();
        const auto start = SteadyClock::now();
        int returns = 0;
        while (secondsSince(start) < 3.0) {
            gfx::waitRetrace();
            ++returns;
        }
        const double elapsed = secondsSince(start);
        state.counters["returns"] = returns;
        state.counters["major_faults"] = double(usage().majorFaults - before.majorFaults);
        state.counters["due"] = double(int64_t(elapsed * platform::RefreshDenominator * platform::TimerInputHz /
                                               double(platform::RefreshNumerator)));
    }
}
BENCHMARK(BM_RealTimeRetraceReturnsIn3s)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealTimeFade30Steps(benchmark::State& state) {
    for (auto _ : state) {
        RealTimeProgram p;
        std::array<uint8_t, 768> palette{};
        palette.fill(200);
        gfx::waitRetrace();
        const uint64_t firstRefresh = p.machine.clock().refreshNumber();
        const Usage before = usage();
        const auto start = SteadyClock::now();
        gfx::fadeIn(palette.data(), 30);
        state.counters["fade_ms"] = secondsSince(start) * 1000.0;
        state.counters["major_faults"] = double(usage().majorFaults - before.majorFaults);
        state.counters["refreshes"] = double(p.machine.clock().refreshNumber() - firstRefresh);
    }
}
BENCHMARK(BM_RealTimeFade30Steps)->Iterations(1)->Unit(benchmark::kMillisecond);

// As part one ends without sound: the timer stopped, then 8000 ms of waiting.
void BM_RealTimeFinalWaitCpu(benchmark::State& state) {
    for (auto _ : state) {
        RealTimeProgram p;
        show::stopTimer();
        const Usage before = usage();
        const auto start = SteadyClock::now();
        show::waitMilliseconds(8000);
        const double wall = secondsSince(start);
        const Usage after = usage();
        state.counters["cpu_percent"] = (after.cpuSeconds - before.cpuSeconds) / wall * 100.0;
        state.counters["wakes_per_s"] = double(after.wakeUps - before.wakeUps) / wall;
        state.counters["major_faults"] = double(after.majorFaults - before.majorFaults);
        state.counters["wait_ms"] = wall * 1000.0;
    }
}
BENCHMARK(BM_RealTimeFinalWaitCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
