// The drums: each order's groove, and the gestures that close an order or its section (fills,
// tom runs, builds with a riser, rolls, drops, the bass slide, the fading tail).
#include <algorithm>
#include <cstdlib>

#include "tools/pack/music/order_grid.h"

namespace pack::music {
namespace {

void hit(OrderGrid& g, int channel, int step, uint8_t sample, int volume, int pitch = noteC4) {
    g.note(channel, step, pitch, sample, volume);
}

}  // namespace

void writeDrums(Context& x) {
    OrderGrid& g = x.grid;
    // The fill bar is the ending's: the groove does not start again on its downbeat.
    for (int s = 0; s < x.fillFrom(); ++s) {
        const int pos = x.pos(s);
        const bool fourth = x.barOfSection(s) % 4 == 3;  // every fourth bar answers the other three
        switch (x.plan.drums) {
        case Drums::None:
            break;
        case Drums::Pulse:
            if (pos % 4 == 0) hit(g, Kick, s, KickS, pos == 0 ? 56 : 48);
            if (pos % 4 == 2) hit(g, Hats, s, ClosedHatS, 40);
            if (fourth && pos == 14) hit(g, Snare, s, SnareS, 36);
            break;
        case Drums::HalfTime:
            if (pos == 0) hit(g, Kick, s, KickS, 60);
            if (pos == 10 || (fourth && pos == 6)) hit(g, Kick, s, KickS, 50);
            if (pos == 8) hit(g, Snare, s, SnareS, 60);
            if (pos == 3 || pos == 6 || pos == 11) hit(g, Snare, s, SnareS, 30);
            if (pos == 15) hit(g, Snare, s, SnareS, 44);
            if (pos == 12 && fourth) hit(g, Hats, s, OpenHatS, 44);
            else if (pos % 2 == 0) hit(g, Hats, s, ClosedHatS, pos % 4 == 0 ? 48 : 40);
            else hit(g, Hats, s, ClosedHatS, 28);
            break;
        case Drums::Backbeat:
            if (pos == 0) hit(g, Kick, s, KickS, 60);
            if (pos == 7 || pos == 10) hit(g, Kick, s, KickS, pos == 7 ? 42 : 52);
            if (fourth && pos == 13) hit(g, Kick, s, KickS, 46);
            if (pos == 4 || pos == 12) hit(g, Snare, s, SnareS, 60);
            if (pos == 15 || (fourth && pos == 9)) hit(g, Snare, s, SnareS, 22);
            if (pos == 14) hit(g, Hats, s, OpenHatS, 44);
            else if (pos % 2 == 0) hit(g, Hats, s, ClosedHatS, pos % 4 == 0 ? 48 : 40);
            else hit(g, Hats, s, ClosedHatS, 28);
            break;
        case Drums::Break:
            if (pos == 0 || pos == 10) hit(g, Kick, s, KickS, 60);
            if (pos == 11 || (fourth && pos == 3)) hit(g, Kick, s, KickS, 42);
            if (pos == 4 || pos == 12) hit(g, Snare, s, SnareS, 60);
            if (pos == 7 || pos == 15) hit(g, Snare, s, SnareS, 24);
            if (pos == 9) hit(g, Snare, s, SnareS, 18);
            if (pos == 14) hit(g, Hats, s, OpenHatS, 46);
            else if (pos % 2 == 0) hit(g, Hats, s, ClosedHatS, pos % 4 == 0 ? 48 : 42);
            else hit(g, Hats, s, ClosedHatS, 28);
            break;
        case Drums::Four:
            if (pos % 4 == 0) hit(g, Kick, s, KickS, 60);
            if (pos == 4 || pos == 12) hit(g, Snare, s, SnareS, 58);
            if (fourth && pos == 15) hit(g, Snare, s, SnareS, 26);
            if (pos % 4 == 2) hit(g, Hats, s, OpenHatS, 42);
            else if (pos % 2 == 1) hit(g, Hats, s, ClosedHatS, 32);
            break;
        }
    }
}

namespace {

// 2^(n/12) in Q16 for n = 0..24: how much shorter a sample plays n semitones up.
constexpr int64_t SemitoneRatioQ16[25] = {65536,  69433,  73562,  77936,  82570,  87480,  92682,  98193,  104032,
                                          110218, 116772, 123715, 131072, 138866, 147123, 155872, 165140, 174959,
                                          185364, 196386, 208064, 220436, 233544, 247431, 262144};

// The riser is two seconds at C-4; where the order has less room it plays higher, and shorter,
// so that it still starts from silence and ends with the order.
void writeRiser(Context& x, int fromStep) {
    OrderGrid& g = x.grid;
    const int64_t stepFrames = 6 * tickFrames(x.timing.tempo);
    const int64_t room = int64_t(g.steps() - fromStep) * stepFrames;
    int up = 0;
    while (up < 24 && 2 * PlanRate * 65536 / SemitoneRatioQ16[up] > room) ++up;
    const int64_t length = 2 * PlanRate * 65536 / SemitoneRatioQ16[up];
    int start = g.steps() - int((length + stepFrames - 1) / stepFrames);
    if (x.timing.coarse && start % 2) --start;
    start = std::max(start, fromStep);
    g.clear(SecondCh, start, g.steps());
    g.note(SecondCh, start, noteC4 + up, RiserS, 44);
}

// A run of whole beats into the next bar: a kick on its first step, snare eighths that grow
// louder, and a last beat of sixteenths falling down the toms.
void writeFill(Context& x, int from) {
    OrderGrid& g = x.grid;
    const int steps = g.steps(), span = steps - from;
    for (int ch : {int(Kick), int(Snare), int(Hats)}) g.clear(ch, from, steps);
    hit(g, Kick, from, KickS, 56);
    constexpr int toms[4] = {12, 7, 3, 0};
    for (int s = from; s < steps; ++s) {
        const int k = s - from, volume = 30 + 30 * k / std::max(span - 1, 1);
        if (k >= span - 4) hit(g, Snare, s, TomS, volume + 4, noteC4 + toms[k - (span - 4)]);
        else if (k % 2 == 0) hit(g, Snare, s, SnareS, volume);
        else if (k % 4 == 3) hit(g, Snare, s, SnareS, volume / 2);
    }
}

}  // namespace

void writeEnding(Context& x) {
    OrderGrid& g = x.grid;
    const int steps = g.steps();
    Ending ending = x.plan.ending;
    // A fill bar with drums always closes with a fill.
    if (ending == Ending::None && x.ownsFill() && x.plan.drums != Drums::None) ending = Ending::Fill;
    switch (ending) {
    case Ending::None:
        break;
    case Ending::Fill:
        writeFill(x, x.endingFrom(4));
        break;
    case Ending::Toms: {
        const int from = x.endingFrom(8);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(Kick, from, steps);
        hit(g, Kick, from, KickS, 56);
        constexpr int toms[8] = {12, 10, 7, 7, 3, 3, 0, -2};
        const int span = steps - from;
        for (int k = 0; from + k < steps; ++k) {
            const int tom = toms[std::min(7, k * 8 / std::max(span, 1))];
            if (k % 2 == 0 || k >= span - 2) hit(g, Snare, from + k, TomS, 60, noteC4 + tom);
            else hit(g, Snare, from + k, SnareS, 30 + 4 * (k % 8));
        }
        break;
    }
    case Ending::Build: {
        // The last bar and the fill bar: eighths, then sixteenths, then a retriggered roll.
        const int from = std::max(0, x.fillFrom() - StepsPerBar);
        for (int ch : {int(Kick), int(Snare), int(Hats)}) g.clear(ch, from, steps);
        const int span = steps - from;
        for (int s = from; s < steps; ++s) {
            const int k = s - from;
            if (x.pos(s) % 4 == 0) hit(g, Kick, s, KickS, 52);
            if (k < span / 2 ? k % 2 == 0 : true) {
                const int volume = 22 + 40 * k / std::max(span - 1, 1);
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
        for (int s = from; s < steps; s += x.timing.stepsPerRow()) {
            const int k = s - from;
            g.note(Snare, s, noteC4, SnareS, 26 + 36 * k / std::max(steps - from - 1, 1), fx::Retrigger,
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
        hit(g, Snare, steps - 1, SnareS, 40);
        break;
    }
    case Ending::Slide: {
        const int from = x.endingFrom(8);
        g.clear(Snare, from, steps);
        g.clear(Hats, from, steps);
        g.clear(BassCh, from + 1, steps);
        if (g.at(BassCh, from).note < 0) g.note(BassCh, from, bassNote(x.chordAt(from).root) + 12, BassS, 38);
        for (int s = from; s < steps; ++s) g.effect(BassCh, s, fx::PortaDown, 0x0C);
        constexpr int toms[4] = {12, 7, 3, 0};
        for (int k = 0; from + 2 * k < steps; ++k) hit(g, Snare, from + 2 * k, TomS, 56, noteC4 + toms[std::min(k, 3)]);
        break;
    }
    case Ending::Tail: {
        // The last chord rings while everything fades to silence by the end of the order.
        const int fadeFrom = std::min(steps / 4, 16);
        for (int ch : {int(BassCh), int(Lead), int(ArpCh), int(SecondCh)}) {
            for (int s = fadeFrom; s < steps; ++s)
                if (g.at(ch, s).note >= 0) g.at(ch, s) = Cell{};
        }
        for (int ch : {int(Kick), int(Snare), int(Hats)}) g.clear(ch, 1, steps);
        // The volume column carries each voice from its last level down to silence.
        for (int ch : {int(BassCh), int(PadCh), int(Lead), int(ArpCh), int(SecondCh)}) {
            int volume = 0;
            for (int s = 0; s < fadeFrom; ++s)
                if (g.at(ch, s).volume >= 0) volume = g.at(ch, s).volume;
            if (volume == 0) continue;
            for (int s = fadeFrom; s < steps; s += x.timing.stepsPerRow()) {
                Cell& c = g.at(ch, s);
                if (c.effect == fx::Vibrato) c.effect = fx::None, c.param = 0;
                c.volume = int8_t(volume * (steps - s) / (steps - fadeFrom));
            }
        }
        break;
    }
    }
}

}  // namespace pack::music
