// The order-timing planner: it lays a tune's orders on one song-wide grid of sixteenth notes so
// that every order with a fixed target starts on it.
//
// The stretch from one fixed target to the next is a section. A section is whole 4/4 bars, except
// that it may end in one short fill bar; it plays at one tempo, set (if it changes) at its first
// row, so a tune changes tempo at most once per section. What whole sixteenths cannot reach is
// made up by a few rows at one tick more or less per row at the very end of the section. The
// orders of a section share its bars by their shares (evenly unless told); only a section with
// more orders than bars cuts its orders at beats. A short bar is always whole beats.
//
// Frames are counted as libopenmpt renders them at 48 kHz: a tick is floor(120000 / tempo) frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pack::music {

inline constexpr int64_t PlanRate = 48000;
inline constexpr int StepsPerBar = 16;

// Order targets in milliseconds: entry k is when order k must start, `Between` for an order that
// is free to start where its section's bars put it; the last entry is the earliest end of the song.
inline constexpr int32_t Between = -1;

inline int64_t tickFrames(int tempo) { return PlanRate * 5 / (2 * int64_t(tempo)); }

struct OrderTiming {
    int section = 0;        // index of the section (the stretch from one fixed target to the next)
    int firstStep = 0;      // the order's first sixteenth, counted from the start of its section
    int steps = 0;          // sixteenths in the order
    int sectionSteps = 0;   // sixteenths in the whole section
    int fillSteps = 0;      // length of the section's closing short bar, 0 = none
    bool coarse = false;    // one row per eighth note (speed 12) instead of one per sixteenth (speed 6)
    uint8_t speed = 6;
    uint8_t tempo = 125;
    bool tempoChange = false;  // the order sets a tempo other than the one playing before it
    int adjustRows = 0;     // +n: the order's last n odd rows run a tick longer; -n: a tick shorter
    int rows = 0;
    int64_t startFrame = 0;
    int64_t frames = 0;

    int stepsPerRow() const { return coarse ? 2 : 1; }
    // True for the rows whose speed is one tick off (the last |adjustRows| odd rows).
    bool adjusted(int row) const;
    uint8_t rowSpeed(int row) const;
    // The sixteenth of the section at which whole bars end and the fill bar begins.
    int fillStart() const { return sectionSteps - fillSteps; }
    int bars() const { return steps / StepsPerBar; }
};

// Plans every order; `shares` (one per order, or none for all 1) weighs how a section's bars are
// shared among its orders. Throws GdmError when a fixed target cannot be met within 12 ms.
std::vector<OrderTiming> planOrders(std::span<const int32_t> targetsMs, int baseBpm, std::span<const uint8_t> shares = {});

// The sections' first orders: every order whose target is fixed.
std::vector<int> fixedOrders(std::span<const int32_t> targetsMs);

}  // namespace pack::music
