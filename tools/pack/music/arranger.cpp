/*
 * Turns a tune sheet into a tracker song, one pattern per order. composeTune parses the passages'
 * text, then takes the orders in sequence: it lays a sixteenth-note grid, lets the writers for
 * drums, bass, pad, arpeggio and voices fill it, and folds the grid into rows. The ending is
 * written last because it clears and overwrites what the others left. Harmony position, pad
 * voicing and speed pass from one order to the next in Carry, so orders cannot be composed out of
 * sequence or independently.
 */
#include "tools/pack/music/arranger.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cstdlib>
#include <string>

namespace pack::music {
namespace {

// ---- The samples of a tune, numbered from 1 in this order.
enum Instrument : uint8_t {
    KickS = 1, SnareS, ClosedHatS, OpenHatS, CrashS, RiserS, TomS, BassS, StabMinorS, StabMajorS, LeadS, VoiceS,
    PluckS, BellS, PadS  // then the six pads: minor 0, 1, 2, major 0, 1, 2
};
// The three inversions of minor come first, then those of major: major in inversion 2 is PadS + 3
// + 2. makeKit has to push the pads in the same order.
uint8_t padSample(const Chord& c, int inversion) { return uint8_t(PadS + (c.minor ? 0 : 3) + inversion); }

// A sample's number is its place in this list plus one, so the pushes must follow Instrument
// exactly. An instrument added in the middle of one and not the other would shift the sounds after
// it.
std::vector<Sample> makeKit(synth::Tone tone) {
    std::vector<Sample> kit;
    kit.push_back(synth::kick(tone));
    kit.push_back(synth::snare(tone));
    kit.push_back(synth::closedHat());
    kit.push_back(synth::openHat());
    kit.push_back(synth::crash());
    kit.push_back(synth::riser());
    kit.push_back(synth::tom());
    kit.push_back(synth::bass(tone));
    kit.push_back(synth::stab(false));
    kit.push_back(synth::stab(true));
    kit.push_back(synth::lead(tone));
    kit.push_back(synth::voice(tone));
    kit.push_back(synth::pluck());
    kit.push_back(synth::bell());
    for (bool major : {false, true})
        for (int inversion = 0; inversion < 3; ++inversion) kit.push_back(synth::pad(major, inversion, tone));
    return kit;
}

constexpr uint8_t CutNow = 0xC0;  // ECy: cut on tick y
constexpr uint8_t DelayBy = 0xD0; // EDy: note starts on tick y

// S3M retrigger volume codes: 0 keeps the volume, 1..5 take off 1, 2, 4, 8, 16 on each retrigger.
uint8_t retriggerVolumeCode(int from, int to) {
    const int drop = from - to;
    if (drop <= 0) return 0;
    static constexpr int drops[6] = {0, 1, 2, 4, 8, 16};
    // Takes the nearest available drop, and the smaller one on a tie, since the comparison is
    // strict. From 64 to 52 the drop is 12, equally far from 8 and 16, so the result is code 4,
    // which takes off 8.
    int best = 0;
    for (int k = 1; k < 6; ++k)
        if (std::abs(drops[k] - drop) < std::abs(drops[best] - drop)) best = k;
    return uint8_t(best);
}

// One order's music on the sixteenth grid, before it becomes rows.
class OrderGrid {
public:
    explicit OrderGrid(int steps) : steps_(steps), cells_(size_t(steps) * ChannelCount) {}
    int steps() const { return steps_; }
    bool inside(int step) const { return step >= 0 && step < steps_; }
    Cell& at(int channel, int step) { return cells_[size_t(step) * ChannelCount + size_t(channel)]; }
    const Cell& at(int channel, int step) const { return cells_[size_t(step) * ChannelCount + size_t(channel)]; }
    // Replaces the whole cell, including an effect or volume set there before, so of two notes on
    // the same channel and step the later call wins. Steps outside the grid are ignored, which
    // lets the writers run past the end without checks.
    void note(int channel, int step, int note, uint8_t sample, int volume, uint8_t effect = fx::None, uint8_t param = 0) {
        if (!inside(step)) return;
        at(channel, step) = Cell{.note = int8_t(note), .sample = sample, .volume = int8_t(std::clamp(volume, 0, 64)),
                                 .effect = effect, .param = param};
    }
    void effect(int channel, int step, uint8_t effect, uint8_t param) {
        if (!inside(step)) return;
        at(channel, step).effect = effect;
        at(channel, step).param = param;
    }
    void volume(int channel, int step, int volume) {
        if (inside(step)) at(channel, step).volume = int8_t(std::clamp(volume, 0, 64));
    }
    void cut(int channel, int step) {
        if (!inside(step)) return;
        Cell& c = at(channel, step);
        // A note starting here ends the previous one by itself, so the cut is written only into a
        // cell without a note, and it wipes any volume or effect there.
        if (c.note < 0) c = Cell{.effect = fx::Extended, .param = CutNow};
    }
    void clear(int channel, int fromStep, int toStep) {
        for (int s = std::max(fromStep, 0); s < std::min(toStep, steps_); ++s) at(channel, s) = Cell{};
    }

    // Rows of a sixteenth (fine) or an eighth (coarse). In an eighth-note row an off-beat note
    // starts half a row late; a repeated off-beat hit on the same drum becomes a retrigger.
    Pattern toPattern(const OrderTiming& timing) const {
        Pattern p;
        p.rowCount = timing.rows;
        for (int ch = 0; ch < ChannelCount; ++ch) {
            for (int r = 0; r < timing.rows; ++r) {
                Cell& row = p.rows[size_t(r)][size_t(ch)];
                if (!timing.coarse) {
                    row = at(ch, r);
                    continue;
                }
                const Cell& on = at(ch, 2 * r);
                const Cell& off = at(ch, 2 * r + 1);
                row = on;
                // The tick in the middle of the row, where the second sixteenth falls: a row of 12
                // ticks gives 6. It is put into the low four bits of the effect parameter, so it
                // has to stay below 16.
                const uint8_t half = uint8_t(timing.rowSpeed(r) / 2);
                if (off.note < 0) {
                    // With no note on the off-beat, its volume is used only if the first half sets
                    // neither a note nor a volume. A cut there survives as a cut at mid-row,
                    // provided the effect column is still free.
                    if (row.volume < 0 && on.note < 0) row.volume = off.volume;
                    if (row.effect == fx::None && off.effect == fx::Extended && off.param == CutNow) {
                        row.effect = fx::Extended;
                        row.param = uint8_t(CutNow | half);
                    }
                } else if (on.note < 0) {
                    row = off;
                    // The delay needs the effect column, so whatever effect the off-beat note
                    // carried, such as a glide or a cut, gives way to it.
                    row.effect = fx::Extended;
                    row.param = uint8_t(DelayBy | half);
                } else if (on.note == off.note && on.sample == off.sample && ch <= Hats) {
                    // A row has room for one note, so the second hit is made by retriggering. Hats
                    // at 52 and then 28 drop by 24, which gives code 5; with 12 ticks to the row
                    // the parameter is 0x56. Two notes that fail this test leave the first one
                    // alone and the off-beat note is dropped.
                    row.effect = fx::Retrigger;
                    row.param = uint8_t(retriggerVolumeCode(on.volume, off.volume) << 4 | half);
                }
            }
        }
        return p;
    }

private:
    int steps_;
    std::vector<Cell> cells_;
};

// Folds the twelve roots into one low octave, 20 to 31: G (7) gives 31, while G sharp (8) drops to
// 20. arpBase does the same two octaves higher.
int bassNote(int root) { return root <= 7 ? 24 + root : 12 + root; }
int arpBase(int root) { return root <= 7 ? 48 + root : 36 + root; }

// Chord tones upward from the root: root, third, fifth, then the same an octave higher.
int chordTone(const Chord& chord, int index) {
    // The index must not be negative. For a minor chord, index 4 is the third an octave up: 12 + 3
    // = 15 semitones.
    const int intervals[3] = {0, chord.minor ? 3 : 4, 7};
    return 12 * (index / 3) + intervals[index % 3];
}

struct ParsedPassage {
    std::vector<Chord> chords;
    std::vector<MelodyBar> melody, counter;
};

// What the composer carries from one order to the next.
struct Carry {
    int harmonyBase = 0;        // harmony step (sixteenths from the passage start) at section step 0
    int nextHarmonyStep = 0;    // where a continuing order picks up
    // Kept when the pad falls silent, unlike padChord, so a pad that returns later still moves
    // from the last voicing it had.
    std::optional<Voicing> voicing;
    // Empty when no pad chord is sounding, which makes writePad strike the next one even if the
    // harmony has not changed.
    std::optional<Chord> padChord;
    int padVolume = -1;
    bool leadSounding = false;
    uint8_t speed = 0, tempo = 0;
};

// Everything the writers need for one order. Steps passed to its methods count from the start of
// the order and are converted to section steps inside, so a section split over several orders
// keeps its bar positions and harmony. It holds references, so the plan, grid and carry must
// outlive it.
struct Context {
    const OrderPlan& plan;
    const OrderTiming& timing;
    const ParsedPassage& passage;
    const TuneSheet& sheet;
    OrderGrid& grid;
    Carry& carry;

    int sectionStep(int s) const { return timing.firstStep + s; }
    bool inFill(int s) const { return timing.fillSteps > 0 && sectionStep(s) >= timing.fillStart(); }
    // Position in the bar: the fill bar counts from its own start.
    int pos(int s) const { return inFill(s) ? sectionStep(s) - timing.fillStart() : sectionStep(s) % StepsPerBar; }
    int barOfSection(int s) const { return sectionStep(s) / StepsPerBar; }
    // The fill bar keeps the harmony of the bar before it.
    int harmonyStep(int s) const {
        // The harmony stands still at the last step before the fill: with a fill starting at
        // section step 64, every step in it reads the harmony of step 63. The fill therefore uses
        // up no chords.
        const int g = inFill(s) ? std::max(timing.fillStart() - 1, 0) : sectionStep(s);
        return carry.harmonyBase + g;
    }
    // A passage shorter than its section starts again from its first chord. The same index serves
    // the melody lines, which is why composeTune demands one bar per chord.
    size_t barAt(int s) const { return size_t(harmonyStep(s) / StepsPerBar) % passage.chords.size(); }
    const Chord& chordAt(int s) const { return passage.chords[barAt(s)]; }
    int melodyAt(const std::vector<MelodyBar>& line, int s) const {
        // No new melody notes start in a fill; the last one is held through it.
        if (inFill(s) && timing.fillStart() > 0) return Hold;
        return line[barAt(s)][size_t(harmonyStep(s) % StepsPerBar)];
    }
    // Where the order's closing gesture begins: the fill bar, or the last `length` steps.
    int endingFrom(int length) const {
        const bool ownsFill = timing.fillSteps > 0 && timing.firstStep + timing.steps == timing.sectionSteps;
        const int from = grid.steps() - length;
        // Widens the gesture to cover a longer fill. In 64 steps with length 8, a fill of 12 moves
        // the start from 56 to 52, while a fill of 4 leaves it at 56. A fill shorter than half the
        // length is not considered.
        if (ownsFill && timing.fillSteps >= length / 2) return std::max(0, std::min(from, grid.steps() - timing.fillSteps));
        return std::max(0, from);
    }
};

void writeDrums(Context& x) {
    OrderGrid& g = x.grid;
    // Patterns are chosen by position in the section's bar and not in the order, so the groove
    // runs on across an order boundary and starts afresh in the fill bar. Several tests may hit
    // the same channel and step; the last one written stands.
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = x.pos(s);
        const bool fourth = x.barOfSection(s) % 4 == 3;  // every fourth bar answers the other three
        switch (x.plan.drums) {
        case Drums::None:
            break;
        case Drums::Pulse:
            if (pos % 4 == 0) g.note(Kick, s, noteC4, KickS, 54);
            if (pos % 4 == 2) g.note(Hats, s, noteC4, ClosedHatS, 44);
            if (fourth && pos == 14) g.note(Snare, s, noteC4, SnareS, 36);
            break;
        case Drums::HalfTime:
            if (pos == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 10 || (fourth && pos == 6)) g.note(Kick, s, noteC4, KickS, 52);
            if (pos == 8) g.note(Snare, s, noteC4, SnareS, 64);
            if (pos == 3 || pos == 6 || pos == 11) g.note(Snare, s, noteC4, SnareS, 34);
            if (pos == 15) g.note(Snare, s, noteC4, SnareS, 48);
            // The open hat is tested first and the closed hats are its alternatives, as both share
            // one channel and a later note would replace it.
            if (pos == 12 && fourth) g.note(Hats, s, noteC4, OpenHatS, 46);
            else if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 52 : 42);
            else g.note(Hats, s, noteC4, ClosedHatS, 28);
            break;
        case Drums::Backbeat:
            if (pos == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 7 || pos == 10) g.note(Kick, s, noteC4, KickS, pos == 7 ? 44 : 56);
            if (fourth && pos == 13) g.note(Kick, s, noteC4, KickS, 48);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 64);
            if (pos == 15 || (fourth && pos == 9)) g.note(Snare, s, noteC4, SnareS, 22);
            if (pos == 14) g.note(Hats, s, noteC4, OpenHatS, 46);
            else if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 52 : 42);
            else g.note(Hats, s, noteC4, ClosedHatS, 30);
            break;
        case Drums::Break:
            if (pos == 0 || pos == 10) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 11 || (fourth && pos == 3)) g.note(Kick, s, noteC4, KickS, 44);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 64);
            if (pos == 7 || pos == 15) g.note(Snare, s, noteC4, SnareS, 24);
            if (pos == 9) g.note(Snare, s, noteC4, SnareS, 18);
            if (pos == 14) g.note(Hats, s, noteC4, OpenHatS, 48);
            else if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 52 : 44);
            else g.note(Hats, s, noteC4, ClosedHatS, 30);
            break;
        case Drums::Four:
            if (pos % 4 == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 60);
            if (fourth && pos == 15) g.note(Snare, s, noteC4, SnareS, 26);
            if (pos % 4 == 2) g.note(Hats, s, noteC4, OpenHatS, 44);
            else if (pos % 2 == 1) g.note(Hats, s, noteC4, ClosedHatS, 32);
            break;
        }
    }
}

void writeBass(Context& x) {
    OrderGrid& g = x.grid;
    if (x.plan.bass == BassLine::None) {
        // A bass note from the previous order would otherwise ring on through this one.
        g.cut(BassCh, 0);
        return;
    }
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = x.pos(s);
        const int root = bassNote(x.chordAt(s).root);
        switch (x.plan.bass) {
        case BassLine::None:
            break;
        case BassLine::Long:
            if (pos == 0) g.note(BassCh, s, root, BassS, 40);
            if (pos == 10) g.note(BassCh, s, root + 12, BassS, 28);
            if (pos == 12) g.note(BassCh, s, root, BassS, 34);
            break;
        case BassLine::Pulse8:
            if (pos % 2 == 0) g.note(BassCh, s, (pos == 6 || pos == 14) ? root + 12 : root, BassS, pos % 4 == 0 ? 40 : 33);
            break;
        case BassLine::Drive: {
            // Syncopated sixteenths with a fifth at 6 and an octave at 14. Each hit is cut short
            // after 4 ticks, or 8 in coarse timing, where a row spans two sixteenths.
            constexpr int hits[] = {0, 3, 6, 8, 10, 11, 14};
            for (int h : hits)
                if (pos == h)
                    g.note(BassCh, s, pos == 14 ? root + 12 : (pos == 6 ? root + 7 : root), BassS, pos == 0 ? 42 : 34,
                           fx::Extended, uint8_t(CutNow | (x.timing.coarse ? 8 : 4)));
            break;
        }
        case BassLine::Octaves:
            if (pos % 2 == 0) g.note(BassCh, s, pos % 4 == 2 ? root + 12 : root, BassS, pos % 4 == 0 ? 40 : 30);
            break;
        }
    }
    // Into a new chord the bass glides the last sixteenth when the root moves by a step.
    for (int s = 1; s < g.steps(); ++s) {
        // Runs after the notes are in place, because it turns the downbeat note into the target of
        // a slide instead of a fresh attack, replacing any effect it had. F to G is 29 to 31 and
        // glides; G to G sharp folds down from 31 to 20 and is struck normally. The first step of
        // an order is not looked at.
        if (x.pos(s) != 0 || x.inFill(s)) continue;
        const int from = bassNote(x.chordAt(s - 1).root), to = bassNote(x.chordAt(s).root);
        if (std::abs(to - from) <= 2 && to != from && g.at(BassCh, s).note >= 0) {
            g.at(BassCh, s).effect = fx::TonePorta;
            g.at(BassCh, s).param = 0x30;
        }
    }
}

void writePad(Context& x) {
    OrderGrid& g = x.grid;
    Carry& c = x.carry;
    if (x.plan.stab) {
        const Chord& chord = x.chordAt(0);
        g.note(PadCh, 0, 48 + chord.root, chord.minor ? StabMinorS : StabMajorS, 60);
        // The stab takes over the pad's channel, so the pad counts as stopped and is struck anew
        // when it enters a beat later.
        c.padChord.reset();
    }
    if (x.plan.pad == 0) {
        if (!x.plan.stab && c.padChord) {
            // A pad that stops fades out over the first beat rather than breaking off.
            g.effect(PadCh, 0, fx::VolumeSlide, 0x04);
            g.cut(PadCh, 4);
        }
        c.padChord.reset();
        return;
    }
    const int target = x.plan.pad;
    for (int s = x.plan.stab ? 4 : 0; s < g.steps(); ++s) {
        const Chord& chord = x.chordAt(s);
        const bool swelling = x.plan.swell && x.sectionStep(s) < StepsPerBar && x.timing.firstStep == 0;
        // Rises in a straight line from a quarter of the target over the section's first bar. A
        // target of 40 starts at 10 and has reached 25 at step 8 of 16.
        const int volume = swelling ? target / 4 + (target - target / 4) * x.sectionStep(s) / StepsPerBar : target;
        // The pad is struck only when the chord changes or none is sounding, so a chord shared by
        // two orders rings across the boundary. Otherwise at most a volume is written, and that
        // only when the level differs from the last one.
        if (!c.padChord || !(*c.padChord == chord)) {
            const Voicing v = nearestVoicing(chord, c.voicing ? &*c.voicing : nullptr);
            g.note(PadCh, s, v.lowest, padSample(chord, v.inversion), volume);
            c.voicing = v;
            c.padChord = chord;
        } else if (volume != c.padVolume) {
            g.volume(PadCh, s, volume);
        }
        c.padVolume = volume;
    }
}

void writeArp(Context& x) {
    OrderGrid& g = x.grid;
    // Indices for chordTone: up from the root to the third in the next octave and back, eight
    // steps to a cycle.
    constexpr int upDown[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    constexpr int eighths[4] = {0, 2, 1, 3};
    if (x.plan.arp == Arp::None) g.cut(ArpCh, 0);
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = x.pos(s);
        const Chord& c = x.chordAt(s);
        const int base = arpBase(c.root);
        const int third = c.minor ? 3 : 4;
        switch (x.plan.arp) {
        case Arp::None:
            break;
        case Arp::Up16:
            if (x.timing.coarse) {
                // Eighth rows: each row a chip arpeggio over the chord tone and the two above it.
                if (pos % 2 == 0) {
                    const int tone = upDown[pos % 8];
                    // The two offsets are measured from the struck tone and share one byte, four
                    // bits each. On a minor chord at tone 4 the three tones are 15, 19 and 24,
                    // giving 4 and 9, so 0x49. Three neighbouring chord tones span at most 9
                    // semitones, so both values fit.
                    const int a = chordTone(c, tone + 1) - chordTone(c, tone), b = chordTone(c, tone + 2) - chordTone(c, tone);
                    g.note(ArpCh, s, base + chordTone(c, tone), PluckS, pos % 4 == 0 ? 50 : 40, fx::Arpeggio, uint8_t(a << 4 | b));
                }
            } else {
                g.note(ArpCh, s, base + chordTone(c, upDown[pos % 8]), PluckS, pos % 4 == 0 ? 50 : 38);
            }
            break;
        case Arp::Eighths:
            // The added 1 starts the figure on the third: a major chord gives 4, 12, 7 and 16
            // semitones above the base.
            if (pos % 2 == 0) g.note(ArpCh, s, base + chordTone(c, eighths[(pos / 2) % 4] + 1), PluckS, pos % 4 == 0 ? 50 : 40);
            break;
        case Arp::Bells:
            if (pos == 0) g.note(ArpCh, s, base + 12 + chordTone(c, 3), BellS, 50);
            if (pos == 6) g.note(ArpCh, s, base + 12 + chordTone(c, 2), BellS, 38);
            if (pos == 10) g.note(ArpCh, s, base + 12 + chordTone(c, 1), BellS, 40);
            break;
        case Arp::Chip:
            // The note is struck once a beat, and the steps between repeat the effect so that the
            // chord keeps sounding. The parameter is 0x37 for minor and 0x47 for major.
            if (pos % 4 == 0) g.note(ArpCh, s, base + 12, LeadS, pos == 0 ? 22 : 16, fx::Arpeggio, uint8_t(third << 4 | 7));
            else g.effect(ArpCh, s, fx::Arpeggio, uint8_t(third << 4 | 7));
            break;
        }
    }
}

// A voice that sings a line: an envelope in the volume column (a quick fall from the attack to
// four fifths), vibrato once a note has been held for a beat, glides, and a short release before
// each rest.
void writeLine(Context& x, int channel, const std::vector<MelodyBar>& line, uint8_t sample, int level, int delay,
               int fromStep) {
    OrderGrid& g = x.grid;
    // held counts the steps since the last note started, with -1 for nothing started in this
    // order. Hold tokens at the start of an order then write nothing, and a note carried over from
    // the order before keeps sounding.
    int held = -1, onsetVolume = 0;
    for (int s = 0; s + delay < g.steps(); ++s) {
        const int at = s + delay;
        // Steps before fromStep read as rests, so a line entering late joins at its current place
        // rather than from its beginning. With a delay, the line is read at s and written at s +
        // delay, and its last few steps fall off the end of the order.
        const int token = s < fromStep ? Rest : x.melodyAt(line, s);
        if (token >= 0) {
            // A glide needs a sounding note to start from. After a rest, or as the first note of
            // an order, it is played as an ordinary attack.
            const bool glide = (token & Glide) != 0 && held >= 0;
            const int note = token & ~Glide;
            const int accent = x.pos(s) % 4 == 0 ? 3 : 0;
            onsetVolume = level + accent;
            g.note(channel, at, note, sample, onsetVolume, glide ? fx::TonePorta : fx::None, glide ? 0x28 : 0);
            held = 0;
        } else if (token == Rest) {
            if (held >= 0) {
                g.effect(channel, at, fx::VolumeSlide, 0x0A);  // release
                held = -1;
            } else if (s == 0 && fromStep == 0) {
                // Left out when the line enters late, because the cut would land at the start,
                // where the cymbal is struck on the same channel.
                g.cut(channel, at);
            }
        } else if (held >= 0) {
            ++held;
            // Integer arithmetic, left to right: an onset of 27 gives 27 / 5 = 5, and the volume
            // goes to 26, 24 and 22 after 2, 4 and 6 held steps, then stays there.
            const int fall = onsetVolume / 5 * std::min(held, 6) / 6;
            if (held <= 6 && held % 2 == 0) g.volume(channel, at, onsetVolume - fall);
            // Only an empty effect column is filled, so effects already written stay.
            if (held >= 4 && g.at(channel, at).effect == fx::None) g.effect(channel, at, fx::Vibrato, x.sheet.vibrato);
        }
    }
    x.carry.leadSounding = held >= 0;
}

void writeVoices(Context& x) {
    OrderGrid& g = x.grid;
    if (x.plan.melody) {
        if (x.passage.melody.empty()) throw GdmError("an order plays the melody of a passage without one");
        writeLine(x, Lead, x.passage.melody, LeadS, 24, 0, 0);
    } else {
        g.cut(Lead, 0);
    }
    if (x.plan.second == Second::Counter) {
        if (x.passage.counter.empty()) throw GdmError("an order plays the counter-melody of a passage without one");
        // The counter-melody waits for the cymbal to ring out.
        writeLine(x, SecondCh, x.passage.counter, VoiceS, 12, 0, x.plan.crash ? 8 : 0);
    } else if (x.plan.second == Second::Echo && x.plan.melody) {
        // The echo is the melody itself, three sixteenths late and at a lower level. Without a
        // melody in this order there is nothing to repeat, and the channel is cut instead unless a
        // cymbal takes it.
        writeLine(x, SecondCh, x.passage.melody, LeadS, 10, 3, x.plan.crash ? 8 : 0);
    } else if (!x.plan.crash) {
        g.cut(SecondCh, 0);
    }
    // Written after the second voice so that the cymbal holds the first step whatever the line put
    // there.
    if (x.plan.crash) g.note(SecondCh, 0, noteC4, CrashS, 50);
}

// The riser is two seconds long and is started so that it ends with the order.
void writeRiser(Context& x, int fromStep) {
    OrderGrid& g = x.grid;
    const int64_t stepFrames = 6 * tickFrames(x.timing.tempo);
    const int64_t riserFrames = 2 * PlanRate;
    // Counts back from the end by whole sixteenths of six ticks. If a sixteenth lasts an eighth of
    // a second, two seconds take 16 steps, so the riser starts 16 steps before the end.
    int64_t start = int64_t(g.steps()) - riserFrames / stepFrames;
    // In coarse timing the start moves back to an even step, the beginning of a row. On an odd
    // step toPattern would replace the sample offset with a note delay.
    if (x.timing.coarse && start % 2) --start;
    uint8_t offset = 0;
    if (start < fromStep) {
        // Skip into the sample: 256-frame units at the riser's 32 kHz.
        const int64_t skipFrames = (int64_t(fromStep) - start) * stepFrames;
        // Skipping half a second is 16000 frames, or 62 units. The cap of 240 keeps the value
        // within the effect's single byte.
        offset = uint8_t(std::min<int64_t>(skipFrames * 32000 / PlanRate / 256, 240));
        start = fromStep;
    }
    // The riser shares the second voice's channel and silences its line from here to the end of
    // the order.
    g.clear(SecondCh, int(start), g.steps());
    g.note(SecondCh, int(start), noteC4, RiserS, 44, offset ? fx::SampleOffset : fx::None, offset);
}

void writeEnding(Context& x) {
    OrderGrid& g = x.grid;
    const int steps = g.steps();
    switch (x.plan.ending) {
    case Ending::None:
        break;
    case Ending::Fill: {
        const int from = x.endingFrom(4);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        // Rises evenly from 34 to 64: over four steps 34, 44, 54, 64. The max keeps a one-step
        // fill from dividing by zero.
        for (int k = 0; from + k < steps; ++k) g.note(Snare, from + k, noteC4, SnareS, 34 + 30 * k / std::max(steps - from - 1, 1));
        break;
    }
    case Ending::Toms: {
        const int from = x.endingFrom(8);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(Kick, from + 1, steps);
        constexpr int toms[8] = {12, 10, 7, 7, 3, 3, 0, -2};
        for (int k = 0; from + k < steps; ++k) {
            // Toms on the even steps fall 12, 7, 3, 0 with snares of growing volume between them;
            // from step 6 on it is toms alone, and any step past the table repeats its last pitch.
            // The kick on the first step was kept.
            if (k % 2 == 0 || k >= 6) g.note(Snare, from + k, noteC4 + toms[std::min(k, 7)], TomS, 60);
            else g.note(Snare, from + k, noteC4, SnareS, 30 + 4 * k);
        }
        break;
    }
    case Ending::Build: {
        const int from = x.endingFrom(16);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(Kick, from, steps);
        const int span = steps - from;
        for (int s = from; s < steps; ++s) {
            const int k = s - from;
            if (x.pos(s) % 4 == 0) g.note(Kick, s, noteC4, KickS, 56);
            // Eighths, then sixteenths, then a retriggered roll of thirty-seconds.
            if (k < span / 2 ? k % 2 == 0 : true) {
                const int volume = 22 + 42 * k / std::max(span - 1, 1);
                // The roll covers the last four sixteenths, retriggered every 3 ticks, which makes
                // two strokes in a six-tick step. Coarse timing gets no roll here.
                const bool roll = k >= span - 4 && !x.timing.coarse;
                g.note(Snare, s, noteC4, SnareS, volume, roll ? fx::Retrigger : fx::None, roll ? 0x03 : 0);
            }
        }
        writeRiser(x, std::max(steps - 32, 0));
        break;
    }
    case Ending::Roll: {
        const int from = x.endingFrom(8);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        // Moves by whole rows, so in coarse timing every other sixteenth is left empty. A note
        // there would be folded into its neighbour by toPattern and its retrigger parameter lost.
        for (int s = from; s < steps; s += x.timing.stepsPerRow()) {
            const int k = s - from;
            g.note(Snare, s, noteC4, SnareS, 26 + 38 * k / std::max(steps - from - 1, 1), fx::Retrigger,
                   x.timing.coarse ? 0x04 : 0x03);
        }
        break;
    }
    case Ending::Drop: {
        const int from = x.endingFrom(4);
        for (int ch : {int(Kick), int(Snare), int(Hats), int(BassCh), int(ArpCh)}) {
            g.clear(ch, from, steps);
            g.cut(ch, from);
        }
        // A single pick-up into the next order. It has to come after the clearing above, which
        // covers this step too.
        g.note(Snare, steps - 1, noteC4, SnareS, 40);
        break;
    }
    case Ending::Slide: {
        const int from = x.endingFrom(8);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(BassCh, from + 1, steps);
        // A bass note that already starts here is kept; otherwise one is struck an octave up to
        // give the slide room to fall. The effect is then repeated to the end, since the steps
        // after this one were cleared.
        if (g.at(BassCh, from).note < 0) g.note(BassCh, from, bassNote(x.chordAt(from).root) + 12, BassS, 38);
        g.effect(BassCh, from, fx::PortaDown, 0x0C);
        for (int s = from + 1; s < steps; ++s) g.effect(BassCh, s, fx::PortaDown, 0x0C);
        constexpr int toms[4] = {12, 7, 3, 0};
        for (int k = 0; from + 2 * k < steps; ++k) g.note(Snare, from + 2 * k, noteC4 + toms[std::min(k, 3)], TomS, 58);
        break;
    }
    case Ending::Tail: {
        // The last chord rings while everything fades to silence by the end of the order.
        const int fadeFrom = std::min(steps / 4, 16);
        for (int ch : {int(BassCh), int(Lead), int(ArpCh), int(SecondCh)}) {
            for (int s = fadeFrom; s < steps; ++s)
                if (g.at(ch, s).note >= 0) g.at(ch, s) = Cell{};
        }
        // The drums keep their hit on the first step and are then silent.
        for (int ch : {int(Kick), int(Snare), int(Hats)}) g.clear(ch, 1, steps);
        // The volume column carries each voice from its last level down to silence.
        for (int ch : {int(BassCh), int(PadCh), int(Lead), int(ArpCh), int(SecondCh)}) {
            // Finds the last level written before the fade begins. Zero means the channel set
            // none, so it is skipped and no volumes are written for it.
            int volume = 0;
            for (int s = 0; s < fadeFrom; ++s)
                if (g.at(ch, s).volume >= 0) volume = g.at(ch, s).volume;
            if (volume == 0) continue;
            for (int s = fadeFrom; s < steps; s += x.timing.stepsPerRow()) {
                Cell& c = g.at(ch, s);
                if (c.effect == fx::Vibrato) c.effect = fx::None, c.param = 0;
                // With 64 steps the fade starts at 16; a voice at 40 is still at 40 there, at 20
                // by step 40 and at 1 by step 62. The pad may still change chords during the fade,
                // and its new notes take these volumes too.
                c.volume = int8_t(volume * (steps - s) / (steps - fadeFrom));
            }
        }
        break;
    }
    }
}

}  // namespace

int parseNote(std::string_view token) {
    if (token == "-") return Hold;
    if (token == ".") return Rest;
    int glide = 0;
    if (!token.empty() && token[0] == '~') glide = Glide, token.remove_prefix(1);
    static constexpr int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') throw GdmError("bad note: " + std::string(token));
    // The accidental may leave the octave: Cb4 becomes 47, the same as B3, and only results
    // outside 0 to 95 are refused, such as Cb0. As an ordinary case, Bb3 is 36 + 10 = 46.
    int pc = letters[token[0] - 'A'];
    size_t k = 1;
    if (token[k] == '#') ++pc, ++k;
    else if (token[k] == 'b') --pc, ++k;
    // The length is tested before the digit is read, so a token that ends after its accidental,
    // such as C#, is rejected without reading past its end.
    if (k + 1 != token.size() || token[k] < '0' || token[k] > '7') throw GdmError("bad note: " + std::string(token));
    const int note = (token[k] - '0') * 12 + pc;
    if (note < 0 || note > 95) throw GdmError("note out of range: " + std::string(token));
    return note | glide;
}

namespace {
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && text[k] == ' ') ++k;
        const size_t from = k;
        if (k < text.size() && text[k] == '|') ++k;  // a bar line is a word of its own
        else while (k < text.size() && text[k] != ' ' && text[k] != '|') ++k;
        // Trailing spaces leave nothing between from and k, and must not yield an empty word.
        if (k > from) out.push_back(text.substr(from, k - from));
    }
    return out;
}

MelodyBar toSixteenths(const std::vector<int>& tokens) {
    MelodyBar bar{};
    if (tokens.size() == 16) {
        std::copy(tokens.begin(), tokens.end(), bar.begin());
    } else if (tokens.size() == 8) {
        // Eight tokens are eighths: each takes two sixteenths, the second a Hold so that the note
        // rings on, or the rest stays a rest.
        for (size_t k = 0; k < 8; ++k) bar[2 * k] = tokens[k], bar[2 * k + 1] = Hold;
    } else {
        throw GdmError("a melody bar needs eight or sixteen tokens");
    }
    return bar;
}
}  // namespace

std::vector<Chord> parseChords(std::string_view text) {
    std::vector<Chord> out;
    for (std::string_view w : words(text)) {
        const bool minor = w.size() > 1 && w.back() == 'm';
        const std::string_view name = minor ? w.substr(0, w.size() - 1) : w;
        // Borrows parseNote by adding an octave digit and keeps only the pitch class, so Am gives
        // 9 and minor. Bar lines are not accepted between chords, as they do not parse as notes.
        out.push_back(Chord{(parseNote(std::string(name) + "4") % 12 + 12) % 12, minor});
    }
    if (out.empty()) throw GdmError("no chords in \"" + std::string(text) + "\"");
    return out;
}

std::vector<MelodyBar> parseMelody(std::string_view text) {
    std::vector<MelodyBar> bars;
    std::vector<int> tokens;
    for (std::string_view w : words(text)) {
        if (w == "|") {
            bars.push_back(toSixteenths(tokens));
            tokens.clear();
        } else {
            tokens.push_back(parseNote(w));
        }
    }
    // The last bar needs no closing bar line, and one that is there adds no empty bar. Text
    // without any tokens reaches toSixteenths with nothing and throws.
    if (!tokens.empty() || bars.empty()) bars.push_back(toSixteenths(tokens));
    return bars;
}

Voicing nearestVoicing(const Chord& chord, const Voicing* previous) {
    // The window spans 14 semitones, so every pitch class occurs in it at least once and each
    // inversion yields a candidate.
    constexpr int Low = 43, High = 56, Centre = 48;  // G3 .. G#4 for the lowest voice
    Voicing best;
    int bestCost = INT_MAX;
    for (int inversion = 0; inversion < 3; ++inversion) {
        const std::array<int, 4> iv = synth::padIntervals(!chord.minor, inversion);
        const int lowestClass = (chord.root + chordTone(chord, inversion)) % 12;
        for (int lowest = Low; lowest <= High; ++lowest) {
            if (lowest % 12 != lowestClass) continue;
            Voicing v{lowest, inversion, {}};
            for (size_t k = 0; k < 4; ++k) v.notes[k] = lowest + iv[k];
            int cost = 0;
            if (previous)
                for (size_t k = 0; k < 4; ++k) cost += 4 * std::abs(v.notes[k] - previous->notes[k]);
            // Movement of the four voices counts four times as much as distance from the centre,
            // which mainly settles near ties and keeps the chords from drifting away. Without a
            // previous voicing only the centre counts: C major takes the root position on 48.
            cost += std::abs(lowest - Centre);
            if (cost < bestCost) bestCost = cost, best = v;
        }
    }
    return best;
}

Song composeTune(const TuneSheet& sheet) {
    if (sheet.orders.size() + 1 != sheet.targetsMs.size()) throw GdmError("one target per order plus the end");
    const std::vector<OrderTiming> timing = planOrders(sheet.targetsMs, sheet.baseBpm);
    std::vector<ParsedPassage> passages;
    for (const Passage& p : sheet.passages) {
        ParsedPassage parsed{parseChords(p.chords), {}, {}};
        if (p.melody) parsed.melody = parseMelody(p.melody);
        if (p.counter) parsed.counter = parseMelody(p.counter);
        // Both lines are indexed by the chord's bar number, so a shorter one would be read past
        // its end.
        for (const auto* line : {&parsed.melody, &parsed.counter})
            if (!line->empty() && line->size() != parsed.chords.size()) throw GdmError("a passage's line needs one bar per chord");
        passages.push_back(std::move(parsed));
    }

    Song song;
    song.title = sheet.title;
    song.musician = "Norva";
    song.masterVolume = 64;
    song.speed = timing[0].speed;
    song.tempo = timing[0].tempo;
    song.pans = ChannelPans;
    song.samples = makeKit(sheet.tone);
    Carry carry;
    carry.speed = song.speed;
    for (size_t k = 0; k < sheet.orders.size(); ++k) {
        const OrderPlan& plan = sheet.orders[k];
        const OrderTiming& t = timing[k];
        if (plan.passage < 0 || size_t(plan.passage) >= passages.size()) throw GdmError("order plan names a missing passage");
        const ParsedPassage& passage = passages[size_t(plan.passage)];
        // The harmony: from the named bar (the bar holding the order's first step), or on from before.
        const int harmonyAtStart = plan.bar >= 0 ? plan.bar * StepsPerBar + t.firstStep % StepsPerBar : carry.nextHarmonyStep;
        // Chosen so that adding the section step gives the harmony step. For bar 2 with the order
        // starting at section step 24, the start is 2 x 16 + 8 = 40 and the base 16. The base may
        // be negative.
        carry.harmonyBase = harmonyAtStart - t.firstStep;
        OrderGrid grid(t.steps);
        Context x{plan, t, passage, sheet, grid, carry};
        writeDrums(x);
        writeBass(x);
        writePad(x);
        writeArp(x);
        writeVoices(x);
        writeEnding(x);
        // A continuing order picks up after the last whole-bar step; a new section on the next bar.
        const bool sectionEnds = t.firstStep + t.steps == t.sectionSteps;
        const int consumed = x.harmonyStep(t.steps - 1) + 1;
        // At the end of a section a partly used bar is rounded up: 40 steps become 48, while 48
        // stays. Within a section the next order goes on at the very next step.
        carry.nextHarmonyStep = sectionEnds ? (consumed + StepsPerBar - 1) / StepsPerBar * StepsPerBar : consumed;

        Pattern p = grid.toPattern(t);
        if (k == 0 || t.tempoChange) p.tempo = t.tempo;
        for (int r = 0; r < t.rows; ++r) {
            const uint8_t speed = t.rowSpeed(r);
            // Speeds are written only where they change, compared with the last row of the order
            // before. The song's first row gets its speed in any case, although carry already
            // holds that value.
            if (speed == carry.speed && !(k == 0 && r == 0)) continue;
            if (r == 0) p.speed = speed;
            else p.speedAt.emplace_back(uint8_t(r), speed);
            carry.speed = speed;
        }
        song.patterns.push_back(p);
        // Patterns and orders share the same number; repeated music still gets a pattern of its
        // own, since timing and voicings may differ.
        song.orders.push_back(uint8_t(k));
    }
    return song;
}

}  // namespace pack::music
