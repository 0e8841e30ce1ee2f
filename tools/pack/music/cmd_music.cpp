// kalmora-pack music: each tune's order plan as a table, to check and retune the timing by eye.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "tools/pack/commands.h"
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"

namespace pack::music {
namespace {

const char* roleName(Role role) {
    // In the order of the Role enumerators, which index it directly; a new role needs its name at
    // the same place.
    static constexpr const char* names[] = {"intro", "verse", "chorus", "breakdown", "build", "bridge", "outro"};
    return names[size_t(role)];
}

void printPlan(const char* name, const TuneSheet& sheet) {
    const std::vector<OrderTiming> plan = planTune(sheet);
    const std::span<const int32_t> targets = sheet.targetsMs;
    std::printf("%s\n", name);
    std::printf("order  start s  target s   miss ms  beats  bars        tempo  speed  rows  section  role       level  key\n");
    int previousTempo = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
        const OrderTiming& o = plan[k];
        const double start = double(o.startFrame) / double(PlanRate);
        char target[16] = "-", miss[16] = "";
        // Orders without a target of their own show a dash and an empty miss. A positive miss
        // means the order starts late: 12.345 s against a target of 12.340 s prints +5.0.
        if (targets[k] != Between) {
            std::snprintf(target, sizeof target, "%.3f", targets[k] / 1000.0);
            std::snprintf(miss, sizeof miss, "%+.1f", (start - targets[k] / 1000.0) * 1000.0);
        }
        // The closing short bar is credited to the order that ends the section, provided it is
        // long enough to hold it.
        const bool ownsFill = o.fillSteps > 0 && o.firstStep + o.steps == o.sectionSteps && o.steps >= o.fillSteps;
        const int whole = ownsFill ? o.steps - o.fillSteps : o.steps;
        char bars[32] = "-";
        // Bars are counted only if the order starts on a bar line and holds whole bars besides the
        // fill: 72 steps with a fill of 8 print as "4 +8/16".
        if (whole % StepsPerBar == 0 && o.firstStep % StepsPerBar == 0)
            std::snprintf(bars, sizeof bars, "%d%s", whole / StepsPerBar, ownsFill ? "" : "");
        if (ownsFill) std::snprintf(bars + std::strlen(bars), sizeof bars - std::strlen(bars), " +%d/16", o.fillSteps);
        char speed[16];
        // The sign is printed here and the amount below without it, so speed 6 with two shortened
        // rows reads "6-2".
        std::snprintf(speed, sizeof speed, "%d%s", o.speed, o.adjustRows ? (o.adjustRows > 0 ? "+" : "-") : "");
        if (o.adjustRows) std::snprintf(speed + std::strlen(speed), sizeof speed - std::strlen(speed), "%d", std::abs(o.adjustRows));
        const OrderPlan& order = sheet.orders[k];
        std::printf("%5zu  %7.3f  %8s  %8s  %5.2f  %-10s  %5d%s  %-5s  %4d  %7d  %-9s  %5d  %+3d\n", k, start, target, miss,
                    o.steps / 4.0, bars, o.tempo, o.tempo != previousTempo && previousTempo ? "*" : " ", speed, o.rows,
                    o.section, roleName(order.role), order.level, order.transpose);
        // Zero before the first order, so that its tempo is not starred as a change.
        previousTempo = o.tempo;
    }
    // Needs at least one order in the plan. The end is where the last order's frames run out,
    // printed beside the final target, which has no order of its own.
    const OrderTiming& last = plan.back();
    std::printf("end %.3f s (earliest %.3f s)\n\n", double(last.startFrame + last.frames) / double(PlanRate), targets.back() / 1000.0);
}

int runMusic(std::span<const std::string> args) {
    // The command takes no arguments; anything extra is a usage error before a table is printed.
    if (!args.empty()) return usageError("music");
    printPlan("part one", partOneSheet());
    printPlan("part two", partTwoSheet());
    std::printf("bars: whole bars (- where a section has more orders than bars), +n/16 a closing short bar\n"
                "tempo *: a tempo change; speed +n/-n: the last n odd rows a tick longer/shorter\n"
                "level: the global volume (0..64) the order plays at; key: semitones it is lifted by\n");
    return 0;
}

}  // namespace

KALMORA_PACK_COMMAND("music", "   each tune's orders: start, target, beats, bars, tempo, speed, role, level", runMusic);

}  // namespace pack::music
