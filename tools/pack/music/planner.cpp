/*
 * Works through the targets one section at a time, trying each tempo near the base with a range of
 * lengths in sixteenths and keeping the cheapest pair that lands close enough. Each trial splits
 * its length among the section's orders and turns the leftover frames into a few lengthened or
 * shortened rows. The winner becomes one timing record per order. Sections are settled in song
 * order and not revisited: the tempo and the real end frame of one are the starting point of the
 * next.
 */
#include "tools/pack/music/planner.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/pack/music/gdm.h"

namespace pack::music {

// Counts back from the last row in twos: with 16 rows and adjustRows = -2, rows 15 and 13 match.
bool OrderTiming::adjusted(int row) const {
    const int n = std::abs(adjustRows);
    return n > 0 && row < rows && (rows - 1 - row) % 2 == 0 && (rows - 1 - row) / 2 < n;
}

uint8_t OrderTiming::rowSpeed(int row) const {
    if (!adjusted(row)) return speed;
    return uint8_t(adjustRows > 0 ? speed + 1 : speed - 1);
}

// The last target is left out because it is the end of the song, not an order.
std::vector<int> fixedOrders(std::span<const int32_t> targetsMs) {
    std::vector<int> out;
    for (size_t k = 0; k + 1 < targetsMs.size(); ++k)
        if (targetsMs[k] != Between) out.push_back(int(k));
    return out;
}

namespace {

// Whole beats lie 24 ticks apart, so eight ticks either way cannot bridge every gap at one tempo;
// the tempo search covers the rest.
constexpr int MaxAdjustRows = 8;
constexpr int64_t Tolerance = PlanRate * 12 / 1000;  // 12 ms: inside the 15 ms the scenes allow

// How a section's whole beats are shared out among its orders, weighed by their shares; empty when
// they cannot be. Whole bars go by the largest remainder, at least one to each order; a section
// with more orders than bars is cut at beats, evenly.
std::vector<int> splitSection(int steps, std::span<const uint8_t> shares) {
    const int orders = int(shares.size());
    std::vector<int> out(size_t(orders), 0);
    const int fill = steps % StepsPerBar, bars = steps / StepsPerBar;
    // For example, 40 steps for three orders are ten beats, cut as 16, 12 and 12.
    if (bars < orders) {
        const int beats = steps / 4;
        if (beats < orders) return {};
        for (int k = 0; k < orders; ++k) out[size_t(k)] = 4 * (beats / orders + (k < beats % orders ? 1 : 0));
        return out;
    }
    // A bar for every order; the other bars by share, what is left by the largest remainder.
    int total = 0;
    // A share of 0 counts as 1, which also keeps the total above zero.
    for (uint8_t w : shares) total += std::max<int>(w, 1);
    const int spare = bars - orders;
    std::vector<int> remainder(static_cast<size_t>(orders));
    int left = spare;
    for (int k = 0; k < orders; ++k) {
        const int weighed = spare * std::max<int>(shares[size_t(k)], 1);
        // For example, eight bars with shares 2, 1, 1 leave five spare: they give 3, 2, 2 bars
        // with remainders 2, 1, 1, and the bar left over makes it 4, 2, 2.
        out[size_t(k)] = 1 + weighed / total;
        remainder[size_t(k)] = weighed % total;
        left -= weighed / total;
    }
    for (; left > 0; --left) {
        const size_t most = size_t(std::max_element(remainder.begin(), remainder.end()) - remainder.begin());
        ++out[most];
        // No order gets a second leftover bar: there are always fewer of them than orders.
        remainder[most] = -1;
    }
    for (int& n : out) n *= StepsPerBar;
    out.back() += fill;
    return out;
}

// A short bar of whole beats: two beats sit best, one or three a little less.
double fillCost(int fill) {
    if (fill == 0) return 0;
    return fill == 8 ? 2 : 2.5;
}

struct Candidate {
    double cost = 1e30;
    int tempo = 0, steps = 0, adjust = 0;
    bool coarse = false;
    std::vector<int> split;
};

}  // namespace

std::vector<OrderTiming> planOrders(std::span<const int32_t> targetsMs, int baseBpm, std::span<const uint8_t> shares) {
    if (targetsMs.size() < 2) throw GdmError("a tune needs at least one order and an end time");
    if (targetsMs[0] != 0) throw GdmError("the first order starts the music");
    if (targetsMs.back() == Between) throw GdmError("the end of a tune needs a time");
    const std::vector<int> firsts = fixedOrders(targetsMs);
    const int orderCount = int(targetsMs.size()) - 1;
    if (!shares.empty() && int(shares.size()) != orderCount) throw GdmError("one share per order");
    const std::vector<uint8_t> even(size_t(orderCount), 1);
    // The span only views `even`, so that vector must outlive the planning loop.
    if (shares.empty()) shares = even;
    std::vector<OrderTiming> plan;
    int64_t start = 0;
    int previousTempo = baseBpm;  // the song starts at its base tempo, or changes it at once
    for (size_t s = 0; s < firsts.size(); ++s) {
        const int first = firsts[s];
        const int end = s + 1 < firsts.size() ? firsts[s + 1] : orderCount;
        const bool last = end == orderCount;
        const int orders = end - first;
        // Measured from where the previous section really ended, so small misses do not add up.
        const int64_t wanted = int64_t(targetsMs[size_t(end)]) * PlanRate / 1000 - start;
        if (wanted <= 0) throw GdmError("order " + std::to_string(end) + "'s target lies before its section starts");
        Candidate best;
        for (int tempo = std::max(32, baseBpm - 10); tempo <= std::min(255, baseBpm + 10); ++tempo) {
            const int64_t tick = tickFrames(tempo), step = 6 * tick;
            const double tempoCost = (tempo != previousTempo ? 6.0 : 0.0) +
                                     0.5 * std::abs(tempo - baseBpm) + 0.1 * (tempo - baseBpm) * (tempo - baseBpm);
            const int nearest = int(wanted / step);
            // The last section rounds up to a whole bar, 45 sixteenths to 48, since the song may
            // end late but not early.
            const int lowest = last ? (nearest + StepsPerBar - 1) / StepsPerBar * StepsPerBar : nearest - 6;
            const int highest = last ? lowest + StepsPerBar : nearest + 6;
            for (int steps = std::max(orders, lowest); steps <= highest; ++steps) {
                if (last && steps % StepsPerBar != 0) continue;  // the song ends on a whole bar
                if (steps % 4 != 0) continue;  // a short bar is whole beats: less would stumble
                std::vector<int> split = splitSection(steps, shares.subspan(size_t(first), size_t(orders)));
                if (split.empty()) continue;
                const int longest = *std::max_element(split.begin(), split.end());
                // One long order makes the whole section coarse; two sixteenths per row at double
                // speed keep the same time.
                const bool coarse = longest > MaxRows;
                if (coarse && (longest > 2 * MaxRows || std::any_of(split.begin(), split.end(), [](int n) { return n % 2; })))
                    continue;
                const int lastRows = split.back() / (coarse ? 2 : 1);
                const int64_t residual = wanted - int64_t(steps) * step;
                int adjust = 0;
                if (!last) {
                    // Rounds to the nearest tick, as plain division would cut towards zero. At
                    // tempo 144, 5096 ms is 244608 frames; 48 steps of 4998 leave 4704, which
                    // becomes six ticks of 833 and an error of -294 frames.
                    adjust = int((residual + (residual >= 0 ? tick / 2 : -tick / 2)) / tick);
                    // Only every second row can be adjusted, hence half the last order's rows at
                    // most.
                    adjust = std::clamp(adjust, -std::min(MaxAdjustRows, lastRows / 2), std::min(MaxAdjustRows, lastRows / 2));
                }
                const int64_t error = residual - adjust * tick;
                if (last ? (error > 0 || -error > 3 * PlanRate) : std::llabs(error) > Tolerance) continue;
                // A miss of the full 12 ms costs 3.6, less than the 6 for any change of tempo. For
                // the last section lateness hardly counts, at 0.2 a second.
                const double cost = tempoCost + (last ? 0.0 : fillCost(steps % StepsPerBar)) + 0.5 * std::abs(adjust) +
                                    (coarse ? 3.0 : 0.0) + (last ? 0.2 : 300.0) * double(std::llabs(error)) / PlanRate;
                // On a tie the slower tempo, then the shorter length, stays.
                if (cost < best.cost) best = Candidate{cost, tempo, steps, adjust, coarse, split};
            }
        }
        if (best.cost > 1e29) throw GdmError("no bars and tempo reach order " + std::to_string(end) + "'s target");
        int firstStep = 0;
        for (int k = 0; k < orders; ++k) {
            OrderTiming o;
            o.section = int(s);
            o.firstStep = firstStep;
            o.steps = best.split[size_t(k)];
            o.sectionSteps = best.steps;
            o.fillSteps = last ? 0 : best.steps % StepsPerBar;
            o.coarse = best.coarse;
            o.speed = best.coarse ? 12 : 6;
            o.tempo = uint8_t(best.tempo);
            // The first order is marked even when it plays at the base tempo.
            o.tempoChange = k == 0 && (best.tempo != previousTempo || plan.empty());
            o.adjustRows = k == orders - 1 ? best.adjust : 0;
            o.rows = o.steps / o.stepsPerRow();
            o.startFrame = start;
            // Needs speed, rows and adjustRows set above, because the adjusted rows change the
            // order's real length.
            for (int r = 0; r < o.rows; ++r) o.frames += int64_t(o.rowSpeed(r)) * tickFrames(best.tempo);
            start += o.frames;
            firstStep += o.steps;
            plan.push_back(o);
        }
        previousTempo = best.tempo;
    }
    return plan;
}

}  // namespace pack::music
