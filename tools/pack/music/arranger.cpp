#include "tools/pack/music/arranger.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace pack::music {
namespace {

int64_t ticksFrames(int tempo) { return PlanRate * 5 / (2 * int64_t(tempo)); }

// Bars of 4 beats are preferred to half bars, and half bars to single beats: each costs as much
// as a few percent of tempo change would.
double beatPenalty(int beats) {
    if (beats % 4 == 0) return 0.0;
    if (beats % 2 == 0) return 0.02;
    return 0.04;
}

// ---- The samples of a tune, numbered from 1 in this order.
enum Instrument : uint8_t {
    KickS = 1, SnareS, ClosedHatS, OpenHatS, CrashS, RiserS, TomS, BassS, PadMinorS, PadMajorS, StabMinorS,
    StabMajorS, LeadS, PluckS, BellS
};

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
    kit.push_back(synth::pad(false, tone));
    kit.push_back(synth::pad(true, tone));
    kit.push_back(synth::stab(false));
    kit.push_back(synth::stab(true));
    kit.push_back(synth::lead(tone));
    kit.push_back(synth::pluck());
    kit.push_back(synth::bell());
    return kit;
}

constexpr uint8_t CutNow = 0xC0;  // ECy: cut on tick y

// One order's music on the sixteenth grid, before it becomes rows.
class OrderGrid {
public:
    explicit OrderGrid(int steps) : steps_(steps), cells_(size_t(steps) * ChannelCount) {}
    int steps() const { return steps_; }
    Cell& at(int channel, int step) { return cells_[size_t(step) * ChannelCount + size_t(channel)]; }
    void note(int channel, int step, int note, uint8_t sample, int volume, uint8_t effect = fx::None, uint8_t param = 0) {
        if (step < 0 || step >= steps_) return;
        Cell& c = at(channel, step);
        c.note = int8_t(note);
        c.sample = sample;
        c.volume = int8_t(std::clamp(volume, 0, 64));
        c.effect = effect;
        c.param = param;
    }
    void effect(int channel, int step, uint8_t effect, uint8_t param) {
        if (step < 0 || step >= steps_) return;
        Cell& c = at(channel, step);
        c.effect = effect;
        c.param = param;
    }
    void cut(int channel, int step) {
        if (step < 0 || step >= steps_) return;
        Cell& c = at(channel, step);
        if (c.note < 0) c = Cell{.effect = fx::Extended, .param = CutNow};
    }
    void clear(int channel, int fromStep, int toStep) {
        for (int s = std::max(fromStep, 0); s < std::min(toStep, steps_); ++s) at(channel, s) = Cell{};
    }

    Pattern toPattern(const OrderTiming& timing) const {
        Pattern p;
        p.rowCount = timing.rows;
        p.speed = timing.speed;
        p.tempo = timing.tempo;
        for (int s = 0; s < steps_; ++s)
            for (int ch = 0; ch < ChannelCount; ++ch) {
                const Cell& c = cells_[size_t(s) * ChannelCount + size_t(ch)];
                if (c.empty()) continue;
                if (!timing.coarse) {
                    p.rows[size_t(s)][size_t(ch)] = c;
                    continue;
                }
                Cell& row = p.rows[size_t(s / 2)][size_t(ch)];
                if (s % 2 == 0) {
                    row = c;
                } else if (c.note >= 0 && row.note < 0) {
                    // An off-beat note in an eighth-note row starts half a row late.
                    row = c;
                    row.effect = fx::Extended;
                    row.param = uint8_t(0xD0 | (timing.speed / 2));
                }
            }
        return p;
    }

private:
    int steps_;
    std::vector<Cell> cells_;
};

int bassNote(int root) { return root <= 7 ? 24 + root : 12 + root; }
int padNote(int root) { return 36 + root; }
int arpBase(int root) { return root <= 7 ? 48 + root : 36 + root; }

// Chord tones upward from the root: root, third, fifth, then the same an octave higher.
int chordTone(const Chord& chord, int index) {
    const int intervals[3] = {0, chord.minor ? 3 : 4, 7};
    return 12 * (index / 3) + intervals[index % 3];
}

struct Context {
    const OrderPlan& plan;
    const OrderTiming& timing;
    const std::vector<Chord>& chords;          // the section's bars
    const std::vector<std::vector<int>>& melody;  // the section's melody bars, maybe none
    int firstBar = 0;
    OrderGrid& grid;
    uint8_t vibrato = 0;
    size_t barAt(int step) const { return size_t(firstBar + step / 16) % chords.size(); }
    const Chord& chordAt(int step) const { return chords[barAt(step)]; }
};

void writeDrums(Context& x) {
    OrderGrid& g = x.grid;
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = s % 16;
        switch (x.plan.drums) {
        case Drums::None:
            break;
        case Drums::Pulse:
            if (pos % 4 == 0) g.note(Kick, s, noteC4, KickS, 50);
            if (pos % 4 == 2) g.note(Hats, s, noteC4, ClosedHatS, 20);
            break;
        case Drums::HalfTime:
            if (pos == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 10) g.note(Kick, s, noteC4, KickS, 50);
            if (pos == 8) g.note(Snare, s, noteC4, SnareS, 58);
            if (pos == 14) g.note(Snare, s, noteC4, SnareS, 16);
            if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 30 : 22);
            break;
        case Drums::Backbeat:
            if (pos == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 7 || pos == 10) g.note(Kick, s, noteC4, KickS, pos == 7 ? 40 : 54);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 58);
            if (pos == 15) g.note(Snare, s, noteC4, SnareS, 14);
            if (pos == 14) g.note(Hats, s, noteC4, OpenHatS, 24);
            else if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 30 : 22);
            else g.note(Hats, s, noteC4, ClosedHatS, 13);
            break;
        case Drums::Break:
            if (pos == 0 || pos == 10) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 11) g.note(Kick, s, noteC4, KickS, 40);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 58);
            if (pos == 7 || pos == 15) g.note(Snare, s, noteC4, SnareS, 18);
            if (pos == 9) g.note(Snare, s, noteC4, SnareS, 14);
            if (pos == 14) g.note(Hats, s, noteC4, OpenHatS, 26);
            else if (pos % 2 == 0) g.note(Hats, s, noteC4, ClosedHatS, pos % 4 == 0 ? 30 : 24);
            else g.note(Hats, s, noteC4, ClosedHatS, 14);
            break;
        case Drums::Four:
            if (pos % 4 == 0) g.note(Kick, s, noteC4, KickS, 64);
            if (pos == 4 || pos == 12) g.note(Snare, s, noteC4, SnareS, 54);
            if (pos % 4 == 2) g.note(Hats, s, noteC4, OpenHatS, 22);
            else if (pos % 2 == 1) g.note(Hats, s, noteC4, ClosedHatS, 18);
            break;
        }
    }
}

void writeBass(Context& x) {
    OrderGrid& g = x.grid;
    if (x.plan.bass == BassLine::None) {
        g.cut(BassCh, 0);
        return;
    }
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = s % 16;
        const int root = bassNote(x.chordAt(s).root);
        switch (x.plan.bass) {
        case BassLine::None:
            break;
        case BassLine::Long:
            if (pos == 0) g.note(BassCh, s, root, BassS, 52);
            if (pos == 10) g.note(BassCh, s, root + 12, BassS, 34);
            if (pos == 12) g.note(BassCh, s, root, BassS, 44);
            break;
        case BassLine::Pulse8:
            if (pos % 2 == 0) g.note(BassCh, s, (pos == 6 || pos == 14) ? root + 12 : root, BassS, pos % 4 == 0 ? 52 : 42);
            break;
        case BassLine::Drive: {
            constexpr int hits[] = {0, 3, 6, 8, 10, 11, 14};
            for (int h : hits)
                if (pos == h)
                    g.note(BassCh, s, pos == 14 ? root + 12 : (pos == 6 ? root + 7 : root), BassS, pos == 0 ? 54 : 46,
                           fx::Extended, 0xC4);
            break;
        }
        }
    }
}

void writePad(Context& x) {
    OrderGrid& g = x.grid;
    if (x.plan.stab) {
        const Chord& c = x.chordAt(0);
        g.note(PadCh, 0, padNote(c.root) + 12, c.minor ? StabMinorS : StabMajorS, 60);
    }
    if (x.plan.pad == 0) {
        if (!x.plan.stab) g.cut(PadCh, 0);
        return;
    }
    for (int bar = x.plan.stab ? 1 : 0; bar * 16 < g.steps(); ++bar) {
        const Chord& c = x.chordAt(bar * 16);
        const Chord& before = x.chordAt(std::max(bar - 1, 0) * 16);
        if (bar == 0 || bar == (x.plan.stab ? 1 : 0) || c.root != before.root || c.minor != before.minor)
            g.note(PadCh, bar * 16, padNote(c.root), c.minor ? PadMinorS : PadMajorS, x.plan.pad);
    }
}

void writeArp(Context& x) {
    OrderGrid& g = x.grid;
    constexpr int upDown[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    constexpr int eighths[4] = {0, 2, 1, 3};
    for (int s = 0; s < g.steps(); ++s) {
        const int pos = s % 16;
        const Chord& c = x.chordAt(s);
        const int base = arpBase(c.root);
        switch (x.plan.arp) {
        case Arp::None:
            break;
        case Arp::Up16:
            g.note(ArpCh, s, base + chordTone(c, upDown[pos % 8]), PluckS, pos % 4 == 0 ? 34 : 26);
            break;
        case Arp::Eighths:
            if (pos % 2 == 0) g.note(ArpCh, s, base + chordTone(c, eighths[(pos / 2) % 4] + 1), PluckS, pos % 4 == 0 ? 36 : 28);
            break;
        case Arp::Bells:
            if (pos == 0) g.note(ArpCh, s, base + 12 + chordTone(c, 3), BellS, 34);
            if (pos == 6) g.note(ArpCh, s, base + 12 + chordTone(c, 2), BellS, 24);
            if (pos == 10) g.note(ArpCh, s, base + 12 + chordTone(c, 1), BellS, 26);
            break;
        }
    }
}

void writeLead(Context& x) {
    OrderGrid& g = x.grid;
    if (!x.plan.echo && !x.plan.crash) g.cut(Fx, 0);
    if (!x.plan.melody) {
        g.cut(Lead, 0);
        return;
    }
    if (x.melody.size() != x.chords.size()) throw GdmError("a section's melody needs one bar per chord");
    int heldFor = 0;
    for (int s = 0; s < g.steps(); s += 2) {
        const int token = x.melody[x.barAt(s)][size_t((s % 16) / 2)];
        if (token >= 0) {
            g.note(Lead, s, token, LeadS, 44);
            if (x.plan.echo) g.note(Fx, s + 3, token, LeadS, 15);
            heldFor = 0;
        } else if (token == -2) {
            g.cut(Lead, s);
            if (x.plan.echo) g.cut(Fx, s + 3);
            heldFor = 0;
        } else {
            heldFor += 2;
            // A held note sings after an eighth: vibrato on every row from then on.
            if (heldFor >= 2 && g.at(Lead, s).empty()) {
                g.effect(Lead, s, fx::Vibrato, x.vibrato);
                if (!x.timing.coarse) g.effect(Lead, s + 1, fx::Vibrato, x.vibrato);
            }
        }
    }
}

// The riser is two seconds long and is started so that it ends with the order.
void writeRiser(Context& x, int fromStep) {
    OrderGrid& g = x.grid;
    const int64_t stepFrames = x.timing.stepFrames();
    const int64_t riserFrames = 2 * PlanRate;
    int64_t start = int64_t(g.steps()) - riserFrames / stepFrames;
    uint8_t offset = 0;
    if (start < fromStep) {
        // Skip into the sample: 256-frame units at the riser's 32 kHz.
        const int64_t skipFrames = (int64_t(fromStep) - start) * stepFrames;
        offset = uint8_t(std::min<int64_t>(skipFrames * 32000 / PlanRate / 256, 240));
        start = fromStep;
    }
    g.clear(Fx, int(start), g.steps());
    g.note(Fx, int(start), noteC4, RiserS, 46, offset ? 0x09 : fx::None, offset);
}

void writeEnding(Context& x) {
    OrderGrid& g = x.grid;
    const int steps = g.steps();
    switch (x.plan.ending) {
    case Ending::None:
        break;
    case Ending::Fill: {
        const int from = steps - 4;
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        for (int k = 0; k < 4; ++k) g.note(Snare, from + k, noteC4, SnareS, 30 + 9 * k);
        break;
    }
    case Ending::Toms: {
        const int from = std::max(steps - 8, 0);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(Kick, from + 1, steps);
        constexpr int toms[8] = {12, 12, 7, 7, 3, 3, 0, -2};
        for (int k = 0; from + k < steps; ++k) {
            if (k % 2 == 0) g.note(Snare, from + k, noteC4 + toms[k], TomS, 50);
            else g.note(Snare, from + k, noteC4, SnareS, 22 + 4 * k);
        }
        break;
    }
    case Ending::Build: {
        const int from = std::max(steps - 16, 0);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(Kick, from, steps);
        for (int s = from; s < steps; ++s) {
            const int k = s - from, span = steps - from;
            if (s % 4 == 0) g.note(Kick, s, noteC4, KickS, 54);
            if (k < span / 2 ? s % 2 == 0 : true) g.note(Snare, s, noteC4, SnareS, 18 + 42 * k / std::max(span - 1, 1));
        }
        writeRiser(x, std::max(steps - 32, 0));
        break;
    }
    case Ending::Tail: {
        // The last chord rings while everything fades to silence by the end of the order.
        const int fadeFrom = std::min(steps / 4, 16);
        for (int ch : {int(BassCh), int(PadCh), int(Lead), int(ArpCh), int(Fx)})
            g.clear(ch, fadeFrom, steps);
        for (int ch : {int(Kick), int(Snare), int(Hats)}) g.clear(ch, 1, steps);
        // A slide of 1 takes speed - 1 volume steps a row; sliding on every k-th row spreads each
        // voice's fade from the volume of its last note over the whole rest of the order.
        const int rowStep = x.timing.coarse ? 2 : 1;
        const int fadeRows = (steps - fadeFrom) / rowStep;
        for (int ch : {int(BassCh), int(PadCh), int(Lead), int(Fx)}) {
            int volume = 0;
            for (int s = 0; s < fadeFrom; ++s)
                if (g.at(ch, s).note >= 0) volume = g.at(ch, s).volume;
            if (volume == 0) continue;
            const int every = std::max(1, (x.timing.speed - 1) * fadeRows / volume);
            for (int r = 0; r < fadeRows; r += every) g.effect(ch, fadeFrom + r * rowStep, fx::VolumeSlide, 0x01);
        }
        break;
    }
    }
}

}  // namespace

std::vector<OrderTiming> planOrders(std::span<const int32_t> targetsMs, int baseBpm) {
    if (targetsMs.size() < 2) throw GdmError("a tune needs at least one order and an end time");
    std::vector<OrderTiming> plan;
    int64_t start = 0;
    int previousTempo = baseBpm;
    for (size_t k = 0; k + 1 < targetsMs.size(); ++k) {
        const bool last = k + 2 == targetsMs.size();
        const int64_t wanted = int64_t(targetsMs[k + 1]) * PlanRate / 1000 - start;
        OrderTiming best;
        double bestCost = 1e30;
        for (int pass = 0; pass < 2 && bestCost > 1e29; ++pass) {
            // The first pass keeps the tempo within about 15 % of the base; the second allows any.
            const int low = pass == 0 ? baseBpm * 85 / 100 : 32, high = pass == 0 ? baseBpm * 118 / 100 : 255;
            for (int beats = 1; beats <= 32; ++beats) {
                const bool coarse = beats > 16;
                const int rows = coarse ? 2 * beats : 4 * beats;
                const int speed = coarse ? 12 : 6;
                for (int tempo = std::max(low, 32); tempo <= std::min(high, 255); ++tempo) {
                    const int64_t frames = int64_t(rows) * speed * ticksFrames(tempo);
                    const int64_t error = frames - wanted;
                    // A small miss is made up by the next order, which plans from where this one really ends.
                    if (last ? (error < 0 || error > PlanRate * 3 / 2) : std::llabs(error) > PlanRate / 10) continue;
                    const double cost = std::abs(double(tempo - baseBpm)) / baseBpm + beatPenalty(beats) +
                                        0.3 * std::abs(double(tempo - previousTempo)) / baseBpm +
                                        (last ? 0.05 : 0.3) * std::abs(double(error)) / PlanRate;
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = OrderTiming{beats, coarse, uint8_t(speed), uint8_t(tempo), rows, start, frames};
                    }
                }
            }
        }
        if (bestCost > 1e29) throw GdmError("no beat count and tempo reach order " + std::to_string(k + 1) + "'s target");
        plan.push_back(best);
        start += best.frames;
        previousTempo = best.tempo;
    }
    return plan;
}

int parseNote(std::string_view token) {
    if (token == "-") return -1;
    if (token == ".") return -2;
    static constexpr int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') throw GdmError("bad note: " + std::string(token));
    int pc = letters[token[0] - 'A'];
    size_t k = 1;
    if (token[k] == '#') ++pc, ++k;
    else if (token[k] == 'b') --pc, ++k;
    if (k + 1 != token.size() || token[k] < '0' || token[k] > '7') throw GdmError("bad note: " + std::string(token));
    const int note = (token[k] - '0') * 12 + pc;
    if (note < 0 || note > 95) throw GdmError("note out of range: " + std::string(token));
    return note;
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
        if (k > from) out.push_back(text.substr(from, k - from));
    }
    return out;
}
}  // namespace

std::vector<Chord> parseChords(std::string_view text) {
    std::vector<Chord> out;
    for (std::string_view w : words(text)) {
        const bool minor = w.size() > 1 && w.back() == 'm';
        const std::string_view name = minor ? w.substr(0, w.size() - 1) : w;
        out.push_back(Chord{(parseNote(std::string(name) + "4") % 12 + 12) % 12, minor});
    }
    if (out.empty()) throw GdmError("no chords in \"" + std::string(text) + "\"");
    return out;
}

std::vector<std::vector<int>> parseMelody(std::string_view text) {
    std::vector<std::vector<int>> bars(1);
    for (std::string_view w : words(text)) {
        if (w == "|") {
            if (bars.back().size() != 8) throw GdmError("a melody bar needs eight tokens");
            bars.emplace_back();
        } else {
            bars.back().push_back(parseNote(w));
        }
    }
    if (bars.back().empty()) bars.pop_back();
    if (bars.empty() || bars.back().size() != 8) throw GdmError("a melody bar needs eight tokens");
    return bars;
}

Song composeTune(const TuneSheet& sheet) {
    if (sheet.orders.size() + 1 != sheet.targetsMs.size()) throw GdmError("one target per order plus the end");
    const std::vector<OrderTiming> timing = planOrders(sheet.targetsMs, sheet.baseBpm);
    std::vector<std::vector<Chord>> chords;
    std::vector<std::vector<std::vector<int>>> melodies;
    for (const Section& s : sheet.sections) {
        chords.push_back(parseChords(s.chords));
        melodies.push_back(s.melody ? parseMelody(s.melody) : std::vector<std::vector<int>>{});
    }

    Song song;
    song.title = sheet.title;
    song.musician = "Norva";
    song.masterVolume = 64;
    song.speed = timing[0].speed;
    song.tempo = timing[0].tempo;
    song.pans = {8, 7, 10, 8, 4, 12, 3, 9};
    song.samples = makeKit(sheet.tone);
    int nextBar = 0;
    for (size_t k = 0; k < sheet.orders.size(); ++k) {
        const OrderPlan& plan = sheet.orders[k];
        if (plan.section < 0 || size_t(plan.section) >= chords.size()) throw GdmError("order plan names a missing section");
        const size_t section = size_t(plan.section);
        const int firstBar = plan.bar >= 0 ? plan.bar : nextBar;
        nextBar = firstBar + (timing[k].beats + 3) / 4;
        OrderGrid grid(timing[k].beats * 4);
        Context x{plan, timing[k], chords[section], melodies[section], firstBar, grid, sheet.vibrato};
        writeDrums(x);
        writeBass(x);
        writePad(x);
        writeArp(x);
        writeLead(x);
        if (plan.crash) grid.note(Fx, 0, noteC4, CrashS, 40);
        writeEnding(x);
        song.patterns.push_back(grid.toPattern(timing[k]));
        song.orders.push_back(uint8_t(k));
    }
    return song;
}

}  // namespace pack::music
