// Inside the arranger: one order's music on the song-wide sixteenth grid before it becomes
// pattern rows, and the context every part writer reads (plan, timing, harmony, carry-over).
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "tools/pack/music/arranger.h"

namespace pack::music {

// The samples of a tune, numbered from 1 in this order.
enum Instrument : uint8_t {
    KickS = 1, SnareS, ClosedHatS, OpenHatS, CrashS, RiserS, TomS, BassS, StabMinorS, StabMajorS, LeadS, VoiceS,
    PluckS, BellS, PadS  // then the six pads: minor 0, 1, 2, major 0, 1, 2
};

inline constexpr uint8_t CutNow = 0xC0;   // ECy: cut on tick y
inline constexpr uint8_t DelayBy = 0xD0;  // EDy: note starts on tick y

class OrderGrid {
public:
    OrderGrid(int steps, const std::array<uint16_t, ChannelCount>& mixPercent)
        : steps_(steps), mix_(mixPercent), cells_(size_t(steps) * ChannelCount) {}
    int steps() const { return steps_; }
    bool inside(int step) const { return step >= 0 && step < steps_; }
    Cell& at(int channel, int step) { return cells_[size_t(step) * ChannelCount + size_t(channel)]; }
    const Cell& at(int channel, int step) const { return cells_[size_t(step) * ChannelCount + size_t(channel)]; }
    void note(int channel, int step, int note, uint8_t sample, int volume, uint8_t effect = fx::None, uint8_t param = 0) {
        if (!inside(step)) return;
        at(channel, step) = Cell{.note = int8_t(note), .sample = sample, .volume = mixed(channel, volume),
                                 .effect = effect, .param = param};
    }
    void effect(int channel, int step, uint8_t effect, uint8_t param) {
        if (!inside(step)) return;
        at(channel, step).effect = effect;
        at(channel, step).param = param;
    }
    void volume(int channel, int step, int volume) {
        if (inside(step)) at(channel, step).volume = mixed(channel, volume);
    }
    void cut(int channel, int step) {
        if (!inside(step)) return;
        Cell& c = at(channel, step);
        if (c.note < 0) c = Cell{.effect = fx::Extended, .param = CutNow};
    }
    void clear(int channel, int fromStep, int toStep) {
        for (int s = std::max(fromStep, 0); s < std::min(toStep, steps_); ++s) at(channel, s) = Cell{};
    }

    // Rows of a sixteenth (fine) or an eighth (coarse). In an eighth-note row an off-beat note
    // starts half a row late; a repeated off-beat hit on the same drum becomes a retrigger.
    Pattern toPattern(const OrderTiming& timing) const;

private:
    // A volume as written, through the channel's share of the mix.
    int8_t mixed(int channel, int volume) const {
        return int8_t(std::clamp((volume * mix_[size_t(channel)] + 50) / 100, 0, 64));
    }

    int steps_;
    std::array<uint16_t, ChannelCount> mix_;
    std::vector<Cell> cells_;
};

// The lowest octave of a chord root for the bass (G#1 .. G2) and for the arpeggio (G#3 .. G4).
inline int bassNote(int root) { return root <= 7 ? 24 + root : 12 + root; }
inline int arpBase(int root) { return root <= 7 ? 48 + root : 36 + root; }

struct ParsedPassage {
    std::vector<Chord> chords;
    std::vector<MelodyBar> melody, counter;
};

// What the composer carries from one order to the next.
struct Carry {
    int harmonyBase = 0;        // harmony step (sixteenths from the passage start) at section step 0
    int nextHarmonyStep = 0;    // where a continuing order picks up
    std::optional<Voicing> voicing;
    std::optional<Chord> padChord;
    int padVolume = -1;
    uint8_t speed = 0, globalVolume = 64;
};

struct Context {
    const OrderPlan& plan;
    const OrderTiming& timing;
    const ParsedPassage& passage;
    const TuneSheet& sheet;
    OrderGrid& grid;
    Carry& carry;

    int sectionStep(int s) const { return timing.firstStep + s; }
    // The section's closing short bar belongs to its last order.
    bool ownsFill() const { return timing.fillSteps > 0 && timing.firstStep + timing.steps == timing.sectionSteps; }
    int fillFrom() const { return ownsFill() ? timing.fillStart() - timing.firstStep : grid.steps(); }
    bool inFill(int s) const { return timing.fillSteps > 0 && sectionStep(s) >= timing.fillStart(); }
    // Position in the bar: the fill bar counts from its own start.
    int pos(int s) const { return inFill(s) ? sectionStep(s) - timing.fillStart() : sectionStep(s) % StepsPerBar; }
    int barOfSection(int s) const { return sectionStep(s) / StepsPerBar; }
    // The fill bar keeps the harmony of the bar before it.
    int harmonyStep(int s) const {
        const int g = inFill(s) ? std::max(timing.fillStart() - 1, 0) : sectionStep(s);
        return carry.harmonyBase + g;
    }
    size_t barAt(int s) const { return size_t(harmonyStep(s) / StepsPerBar) % passage.chords.size(); }
    Chord chordAt(int s) const {
        Chord c = passage.chords[barAt(s)];
        c.root = ((c.root + plan.transpose) % 12 + 12) % 12;
        return c;
    }
    int melodyAt(const std::vector<MelodyBar>& line, int s) const {
        if (inFill(s) && timing.fillStart() > 0) return Hold;
        const int token = line[barAt(s)][size_t(harmonyStep(s) % StepsPerBar)];
        return token >= 0 ? token + plan.transpose : token;
    }
    // Where the order's closing gesture begins: its fill bar, or the last `length` steps.
    int endingFrom(int length) const { return ownsFill() ? fillFrom() : std::max(0, grid.steps() - length); }
};

// The drums' groove (never in the fill bar) and the order's closing gesture (rhythm.cpp).
void writeDrums(Context& x);
void writeEnding(Context& x);

}  // namespace pack::music
