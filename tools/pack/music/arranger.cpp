// The arranger: the kit, bass, pads, arpeggios and voices of each order, and the song they make
// (the drums and the closing gestures are in rhythm.cpp).
#include "tools/pack/music/arranger.h"

#include <algorithm>
#include <cstdlib>

#include "tools/pack/music/order_grid.h"

namespace pack::music {
namespace {

// Relies on makeKit adding the six pads last, the three minor inversions before the three major
// ones: a major chord in second inversion is PadS + 3 + 2 = PadS + 5.
uint8_t padSample(const Chord& c, int inversion) { return uint8_t(PadS + (c.minor ? 0 : 3) + inversion); }

// The push order decides which sample each number plays, so a new or moved entry shifts those
// behind it and the sample constants have to follow.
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
    // false comes first so that the minor pads lead, as padSample counts them.
    for (bool major : {false, true})
        for (int inversion = 0; inversion < 3; ++inversion) kit.push_back(synth::pad(major, inversion, tone));
    return kit;
}

// S3M retrigger volume codes: 0 keeps the volume, 1..5 take off 1, 2, 4, 8, 16 on each retrigger.
uint8_t retriggerVolumeCode(int from, int to) {
    // Equal or louder second hits give code 0, since the codes used here can only lower the
    // volume.
    const int drop = from - to;
    if (drop <= 0) return 0;
    static constexpr int drops[6] = {0, 1, 2, 4, 8, 16};
    int best = 0;
    // The strict comparison leaves ties with the smaller drop: a wanted drop of 3 lies between 2
    // and 4 and gives code 2, which takes off 2. The result stays within 0..5 and so fits the
    // upper half of the effect parameter.
    for (int k = 1; k < 6; ++k)
        if (std::abs(drops[k] - drop) < std::abs(drops[best] - drop)) best = k;
    return uint8_t(best);
}

}  // namespace

// Fine timing copies one step to one row. Coarse timing folds steps 2r and 2r + 1 into row r, and
// as a cell holds one note and one effect, the off-beat step survives only where a delay, cut,
// retrigger or free volume column can express it.
Pattern OrderGrid::toPattern(const OrderTiming& timing) const {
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
            // The off-beat falls halfway through the row's ticks: tick 6 at speed 12. It is read
            // per row because rows may differ in speed.
            const uint8_t half = uint8_t(timing.rowSpeed(r) / 2);
            // Without an off-beat note the on-beat cell wins. The off-beat volume is used only if
            // the on-beat has neither note nor volume, and an immediate cut moves to the middle of
            // the row only if the effect column is free.
            if (off.note < 0) {
                if (row.volume < 0 && on.note < 0) row.volume = off.volume;
                if (row.effect == fx::None && off.effect == fx::Extended && off.param == CutNow) {
                    row.effect = fx::Extended;
                    row.param = uint8_t(CutNow | half);
                }
            } else if (on.note < 0) {
                // The whole cell becomes the off-beat one, so its note, sample and volume arrive
                // together; the delay takes the place of whatever effect it had.
                row = off;
                row.effect = fx::Extended;
                row.param = uint8_t(DelayBy | half);
            } else if (on.note == off.note && on.sample == off.sample && ch <= Hats) {
                row.effect = fx::Retrigger;
                row.param = uint8_t(retriggerVolumeCode(on.volume, off.volume) << 4 | half);
            }
        }
    }
    return p;
}

namespace {

void writeBass(Context& x) {
    OrderGrid& g = x.grid;
    if (x.plan.bass == BassLine::None) {
        // Without this cut the last bass note of the previous order would ring on, since a channel
        // keeps sounding until told otherwise.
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
            // Steps of the bar, in sixteenths. Step 6 plays the fifth and step 14 the octave; each
            // note is cut after a few ticks, later in coarse timing where a row has more of them.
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
        // The loop starts at step 1 because it looks at the step before, so a chord change on an
        // order's very first step gets no glide. The portamento goes on the new bar's own first
        // note and replaces any effect there, such as the cut of the Drive line.
        if (x.pos(s) != 0 || x.inFill(s)) continue;
        const int from = bassNote(x.chordAt(s - 1).root), to = bassNote(x.chordAt(s).root);
        if (std::abs(to - from) <= 2 && to != from && g.at(BassCh, s).note >= 0) {
            g.at(BassCh, s).effect = fx::TonePorta;
            g.at(BassCh, s).param = 0x30;
        }
    }
}

// The carry remembers the sounding chord, its voicing and its volume across orders, so a chord
// held over an order boundary is not struck again.
void writePad(Context& x) {
    OrderGrid& g = x.grid;
    Carry& c = x.carry;
    if (x.plan.stab) {
        const Chord& chord = x.chordAt(0);
        g.note(PadCh, 0, 48 + chord.root, chord.minor ? StabMinorS : StabMajorS, 60);
        // The stab takes over the pad's channel. Forgetting the chord forces the pad to be struck
        // anew at step 4, even when the harmony has not changed.
        c.padChord.reset();
    }
    if (x.plan.pad == 0) {
        if (!x.plan.stab && c.padChord) {
            // A pad that stops fades out over the first beat rather than breaking off.
            g.effect(PadCh, 0, fx::VolumeSlide, 0x04);
            g.cut(PadCh, 4);
        }
        // The voicing is kept on purpose here: when the pad returns, its first chord still moves
        // from the last one played.
        c.padChord.reset();
        return;
    }
    const int target = x.plan.pad;
    for (int s = x.plan.stab ? 4 : 0; s < g.steps(); ++s) {
        const Chord& chord = x.chordAt(s);
        // The swell runs only in the first bar of a section's first order. With a target of 40 it
        // starts at 10, reaches 10 + 30 * 8 / 16 = 25 at step 8 and 38 at step 15, then stays at
        // 40.
        const bool swelling = x.plan.swell && x.sectionStep(s) < StepsPerBar && x.timing.firstStep == 0;
        const int volume = swelling ? target / 4 + (target - target / 4) * x.sectionStep(s) / StepsPerBar : target;
        // A new chord is struck at the current volume; under an unchanged chord only a changed
        // volume is written, so the pad sustains.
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
                    // Offsets in semitones, one per half of the parameter byte: from the root of a
                    // minor chord they are 3 and 7, giving 0x37. Even positions start on tones 0,
                    // 2 or 4, from which neither offset exceeds 9, so both fit in four bits.
                    const int a = chordTone(c, tone + 1) - chordTone(c, tone), b = chordTone(c, tone + 2) - chordTone(c, tone);
                    g.note(ArpCh, s, base + chordTone(c, tone), PluckS, pos % 4 == 0 ? 50 : 40, fx::Arpeggio, uint8_t(a << 4 | b));
                }
            } else {
                g.note(ArpCh, s, base + chordTone(c, upDown[pos % 8]), PluckS, pos % 4 == 0 ? 50 : 38);
            }
            break;
        case Arp::Eighths:
            // The added 1 skips the low root: the figure runs third, upper root, fifth, upper
            // third.
            if (pos % 2 == 0) g.note(ArpCh, s, base + chordTone(c, eighths[(pos / 2) % 4] + 1), PluckS, pos % 4 == 0 ? 50 : 40);
            break;
        case Arp::Bells:
            if (pos == 0) g.note(ArpCh, s, base + 12 + chordTone(c, 3), BellS, 50);
            if (pos == 6) g.note(ArpCh, s, base + 12 + chordTone(c, 2), BellS, 38);
            if (pos == 10) g.note(ArpCh, s, base + 12 + chordTone(c, 1), BellS, 40);
            break;
        case Arp::Chip:
            // The note is struck once a beat, and the steps between repeat the effect because a
            // tracker arpeggio lasts only for its own row.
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
    // The line is read at step s but written at s + delay, so an echo loses what would fall past
    // the order's end. `held` counts the steps since the onset, with -1 for silence; it starts
    // afresh in each order, so a note carried in from the previous order rings on without envelope
    // or vibrato.
    OrderGrid& g = x.grid;
    int held = -1, onsetVolume = 0;
    for (int s = 0; s + delay < g.steps(); ++s) {
        const int at = s + delay;
        const int token = s < fromStep ? Rest : x.melodyAt(line, s);
        if (token >= 0) {
            // A glide needs a sounding note to slide from; after silence the note is struck
            // normally.
            const bool glide = (token & Glide) != 0 && held >= 0;
            const int note = token & ~Glide;
            const int accent = x.pos(s) % 4 == 0 ? 3 : 0;
            onsetVolume = level + accent;
            g.note(channel, at, note, sample, onsetVolume, glide ? fx::TonePorta : fx::None, glide ? 0x28 : 0);
            held = 0;
        } else if (token == Rest) {
            if (held >= 0) {
                g.effect(channel, at, fx::VolumeSlide, 0x0A);  // release
                // Marks the line silent, so a run of rests writes a single release.
                held = -1;
            } else if (s == 0 && fromStep == 0) {
                g.cut(channel, at);
            }
        } else if (held >= 0) {
            ++held;
            // The division comes first, in whole numbers. An onset of 27 can lose 5: the volume
            // goes to 26, 24 and 22 after 2, 4 and 6 steps.
            const int fall = onsetVolume / 5 * std::min(held, 6) / 6;
            if (held <= 6 && held % 2 == 0) g.volume(channel, at, onsetVolume - fall);
            if (held >= 4 && g.at(channel, at).effect == fx::None) g.effect(channel, at, fx::Vibrato, x.sheet.vibrato);
        }
    }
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
        // Three sixteenths late is the dotted eighth. After a crash the line starts at step 8, so
        // the echo enters no earlier than step 11.
        writeLine(x, SecondCh, x.passage.melody, LeadS, 10, 3, x.plan.crash ? 8 : 0);
    } else if (!x.plan.crash) {
        g.cut(SecondCh, 0);
    }
    // Written last, and on the second voice's channel, which is why both lines above leave the
    // opening steps free for it.
    if (x.plan.crash) g.note(SecondCh, 0, noteC4, CrashS, 24);
}

// A missing melody or counter-melody stays empty, which writeVoices rejects only if an order asks
// for it. A line of another length than the chords would drift against the harmony when the
// passage wraps.
std::vector<ParsedPassage> parsePassages(const TuneSheet& sheet) {
    std::vector<ParsedPassage> passages;
    for (const Passage& p : sheet.passages) {
        ParsedPassage parsed{parseChords(p.chords), {}, {}};
        if (p.melody) parsed.melody = parseMelody(p.melody);
        if (p.counter) parsed.counter = parseMelody(p.counter);
        for (const auto* line : {&parsed.melody, &parsed.counter})
            if (!line->empty() && line->size() != parsed.chords.size()) throw GdmError("a passage's line needs one bar per chord");
        passages.push_back(std::move(parsed));
    }
    return passages;
}

// Composes the sheet; when `score` is given, also lists the passage bars each order plays.
Song compose(const TuneSheet& sheet, std::vector<OrderScore>* score) {
    if (sheet.orders.size() + 1 != sheet.targetsMs.size()) throw GdmError("one target per order plus the end");
    const std::vector<OrderTiming> timing = planTune(sheet);
    const std::vector<ParsedPassage> passages = parsePassages(sheet);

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
        if (plan.level > 64) throw GdmError("order level above 64");
        const ParsedPassage& passage = passages[size_t(plan.passage)];
        // The harmony: from the named bar (the bar holding the order's first step), or on from before.
        const int harmonyAtStart = plan.bar >= 0 ? plan.bar * StepsPerBar + t.firstStep % StepsPerBar : carry.nextHarmonyStep;
        // Stored relative to the section's start: bar 2 in an order that begins at section step 24
        // gives 2 * 16 + 8 - 24 = 16.
        carry.harmonyBase = harmonyAtStart - t.firstStep;
        OrderGrid grid(t.steps, sheet.mixPercent);
        Context x{plan, t, passage, sheet, grid, carry};
        writeDrums(x);
        writeBass(x);
        writePad(x);
        writeArp(x);
        writeVoices(x);
        // Goes last, so the closing gesture is laid over what the other writers have put on the
        // grid.
        writeEnding(x);
        if (score) {
            OrderScore heard{plan.passage, {}};
            for (int s = 0; s < x.fillFrom(); ++s)
                if (x.sectionStep(s) % StepsPerBar == 0) heard.bars.push_back(int(x.barAt(s)));
            score->push_back(std::move(heard));
        }
        // A continuing order picks up after the last whole-bar step; a new section on the next bar.
        const bool sectionEnds = t.firstStep + t.steps == t.sectionSteps;
        const int consumed = x.harmonyStep(t.steps - 1) + 1;
        // At a section's end a started bar is rounded up, 36 steps to 48, so that the next section
        // begins on a fresh chord; within a section the count stays at 36 and the bar goes on.
        carry.nextHarmonyStep = sectionEnds ? (consumed + StepsPerBar - 1) / StepsPerBar * StepsPerBar : consumed;

        Pattern p = grid.toPattern(t);
        if (k == 0 || t.tempoChange) p.tempo = t.tempo;
        if (k == 0 || plan.level != carry.globalVolume) p.globalVolume = plan.level;
        carry.globalVolume = plan.level;
        for (int r = 0; r < t.rows; ++r) {
            const uint8_t speed = t.rowSpeed(r);
            // Speed persists in the player, so only changes are written, also across orders. The
            // song's very first row states it regardless.
            if (speed == carry.speed && !(k == 0 && r == 0)) continue;
            if (r == 0) p.speed = speed;
            else p.speedAt.emplace_back(uint8_t(r), speed);
            carry.speed = speed;
        }
        song.patterns.push_back(p);
        song.orders.push_back(uint8_t(k));
    }
    return song;
}

}  // namespace

std::vector<OrderTiming> planTune(const TuneSheet& sheet) {
    std::vector<uint8_t> shares;
    for (const OrderPlan& plan : sheet.orders) shares.push_back(plan.share);
    return planOrders(sheet.targetsMs, sheet.baseBpm, shares);
}

Song composeTune(const TuneSheet& sheet) { return compose(sheet, nullptr); }

std::vector<OrderScore> scoreTune(const TuneSheet& sheet) {
    std::vector<OrderScore> score;
    // Runs the whole composition and drops the song, so the score comes from the same harmony
    // steps as the music.
    compose(sheet, &score);
    return score;
}

}  // namespace pack::music
