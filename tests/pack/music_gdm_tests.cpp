// The GDM writer, the order-timing planner, the note notation and the pad voicings, checked against libopenmpt.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <memory>

#include "tests/pack/openmpt_module.h"
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/gdm.h"

namespace {

using namespace pack::music;

using pack_tests::loadModule;
using pack_tests::ModulePtr;

// First frame (at 48 kHz) of every order the player reaches, to within `block` frames.
std::vector<int64_t> orderStarts(openmpt_module* mod, int64_t& totalFrames, size_t block = 16) {
    // The current order is asked for after each block is rendered, while the frame noted is the
    // one the block began at. A start can therefore be up to block - 1 frames early, 15 by default
    // and none with a block of 1. Reading ends when the player returns no more frames.
    std::vector<int64_t> starts;
    std::vector<int16_t> buffer(2 * block);
    int64_t frame = 0;
    for (;;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, 48000, block, buffer.data());
        if (n == 0) break;
        // The list grows until it reaches the current order. An order that passed within a single
        // block gets the same start as the next one, and an order already listed is not entered
        // again.
        const int order = openmpt_module_get_current_order(mod);
        while (int(starts.size()) <= order) starts.push_back(frame);
        frame += int64_t(n);
    }
    totalFrames = frame;
    return starts;
}

// Two periods of 32 samples, whose levels 0xC0 and 0x40 lie equally far from 0x80. Without the
// loop, loopStart keeps the default of Sample. The header test counts on the length of 64 bytes.
Sample smallSample(bool loop) {
    Sample s;
    s.name = "square";
    for (int k = 0; k < 64; ++k) s.data.push_back(k % 32 < 16 ? 0xC0 : 0x40);
    if (loop) s.loopStart = 0;
    return s;
}

// Three orders: a full pattern, a pattern cut to 10 rows at another speed and tempo, and a 1-row one.
Song threeOrderSong() {
    Song song;
    song.title = "test";
    song.samples = {smallSample(true), smallSample(false)};
    Pattern full;
    full.speed = 6;
    full.tempo = 125;
    full.rows[0][0] = Cell{.note = noteC4, .sample = 1, .volume = 40};
    Pattern cut;
    // Ten rows make row 9 the last one, where the writer has to place a pattern break. The refusal
    // cases use this pattern for an event in row 12 and for a last row with no free cell.
    cut.rowCount = 10;
    cut.speed = 3;
    cut.tempo = 200;
    for (int ch = 0; ch < 5; ++ch) cut.rows[0][size_t(ch)] = Cell{.note = 60, .sample = 2, .effect = fx::Vibrato, .param = 0x21};
    // An event on the last row itself, in one channel only, so the break still finds a free slot
    // in the same row.
    cut.rows[9][7] = Cell{.note = 50, .sample = 1, .volume = 64, .effect = fx::Extended, .param = 0xC2};
    Pattern one;
    one.rowCount = 1;
    one.speed = 12;
    one.tempo = 100;
    song.patterns = {full, cut, one};
    // Pattern 1 is played twice, so there are four orders but three patterns, and a mix-up of the
    // two counts would show.
    song.orders = {0, 1, 2, 1};
    return song;
}

TEST(GdmWriter, HeaderBlocksAndSampleHeaderLayout) {
    const Song song = threeOrderSong();
    const Bytes b = writeGdm(song);
    // Reads four bytes as a little-endian number, the byte order of the offsets and lengths in the
    // file.
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    ASSERT_GT(b.size(), HeaderSize);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "GDM");
    EXPECT_EQ(b[3], 0xFE);
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 68, b.begin() + 71)), (std::vector<uint8_t>{0x0D, 0x0A, 0x1A}));
    EXPECT_EQ(std::string(b.begin() + 71, b.begin() + 75), "GMFS");
    EXPECT_EQ(b[75], 1);
    EXPECT_EQ(b[76], 0);
    EXPECT_EQ(b[116] | b[117] << 8, 3);  // original format S3M
    // Both sides are truth values: the entries from channel 8 on must be 0xFF, and the first eight
    // must be something else.
    for (size_t ch = 0; ch < PanMapSize; ++ch) EXPECT_EQ(b[PanMapOffset + ch] == 0xFF, ch >= 8) << ch;
    EXPECT_EQ(b[122], 3);  // orders - 1
    EXPECT_EQ(b[127], 2);  // patterns - 1
    EXPECT_EQ(b[136], 1);  // samples - 1
    // The order list comes straight after the header, one byte for each order.
    EXPECT_EQ(u32(118), HeaderSize);
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + HeaderSize, b.begin() + HeaderSize + 4)), song.orders);
    // Sample headers are 62 bytes each, so the second sample's flags are at 62 + 57. That sample
    // has no loop, and its flags differ from the first one's only in the lowest bit.
    const size_t sampleHeaders = u32(128);
    EXPECT_EQ(u32(sampleHeaders + 45), 64u);  // length in bytes
    EXPECT_EQ(u32(sampleHeaders + 49), 0u);   // loop start
    EXPECT_EQ(u32(sampleHeaders + 53), 65u);  // loop end is stored one past the exclusive end
    EXPECT_EQ(b[sampleHeaders + 57], 0x05);   // loop, default volume
    EXPECT_EQ(b[sampleHeaders + 62 + 57], 0x04);
    const size_t data = u32(132);
    // The two samples of 64 bytes are the last thing in the file, so any padding or trailing data
    // would fail here.
    EXPECT_EQ(data + 128, b.size());
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + long(data), b.begin() + long(data) + 64)), song.samples[0].data);
    // Each pattern holds 64 row terminators after its length word.
    const size_t firstPattern = u32(123);
    const size_t firstLength = b[firstPattern] | b[firstPattern + 1] << 8;
    // Row 0: channel 0 carries note, sample, the speed and the volume (7 bytes), channel 1 the tempo (3).
    EXPECT_EQ(firstLength, 2u + 64u + 7u + 3u);
}

TEST(GdmWriter, LibopenmptPlaysTheOrdersWithTheirSpeedTempoAndBreaks) {
    const ModulePtr mod = loadModule(writeGdm(threeOrderSong()));
    ASSERT_TRUE(mod);
    EXPECT_EQ(openmpt_module_get_num_channels(mod.get()), 8);
    EXPECT_EQ(openmpt_module_get_num_orders(mod.get()), 4);
    EXPECT_EQ(openmpt_module_get_num_patterns(mod.get()), 3);
    EXPECT_EQ(openmpt_module_get_num_samples(mod.get()), 2);
    int64_t total = 0;
    // A block of one frame makes the starts exact, so they can be compared without a tolerance.
    const std::vector<int64_t> starts = orderStarts(mod.get(), total, 1);
    // Rows of speed x floor(120000 / tempo) frames; the 10-row pattern ends at its break.
    const int64_t first = 64 * 6 * 960, second = 10 * 3 * 600, third = 1 * 12 * 1200;
    // In numbers: the patterns last 368640, 18000 and 14400 frames, so the orders start at 0,
    // 368640, 386640 and 401040, and the song ends at 419040.
    EXPECT_EQ(starts, (std::vector<int64_t>{0, first, first + second, first + second + third}));
    EXPECT_EQ(total, first + 2 * second + third);
}

// Each case makes one change to a song that the tests above write without error, so the exception
// must come from that change. Row 3 of pattern 0 is empty beforehand, which keeps the cell cases
// independent of other events.
TEST(GdmWriter, RefusesSongsThatBreakTheWriterRules) {
    struct Case { const char* what; std::function<void(Song&)> spoil; };
    const Case cases[] = {
        {"no samples", [](Song& s) { s.samples.clear(); }},
        {"order to a missing pattern", [](Song& s) { s.orders.push_back(7); }},
        {"note without sample", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.note = 40}; }},
        {"sample beyond the list", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.note = 40, .sample = 3}; }},
        {"volume above 64", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.volume = 65}; }},
        {"set-volume as effect", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.effect = fx::SetVolume, .param = 3}; }},
        {"slide without parameter", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.effect = fx::VolumeSlide}; }},
        {"break beyond row 9", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.effect = fx::PatternBreak, .param = 0x10}; }},
        {"porta too large", [](Song& s) { s.patterns[0].rows[3][1] = Cell{.effect = fx::PortaUp, .param = 0xE1}; }},
        {"event after the last row", [](Song& s) { s.patterns[1].rows[12][0] = Cell{.volume = 3}; }},
        {"no free slot for the break", [](Song& s) {
             // Every cell of the last row gets an effect, which leaves the pattern break nowhere
             // to go.
             for (Cell& c : s.patterns[1].rows[9]) c = Cell{.effect = fx::Vibrato, .param = 0x11};
         }},
        {"pan out of range", [](Song& s) { s.pans[2] = 17; }},
        {"global volume above 64", [](Song& s) { s.patterns[1].globalVolume = 65; }},
        {"loop start at the end", [](Song& s) { s.samples[0].loopStart = 64; }},
        {"long title", [](Song& s) { s.title = std::string(33, 'x'); }},
    };
    for (const Case& c : cases) {
        Song song = threeOrderSong();
        c.spoil(song);
        EXPECT_THROW(writeGdm(song), GdmError) << c.what;
    }
}

// The looped square sample held through each pattern, one order per pattern.
Song heldNoteSong(std::vector<Pattern> patterns, int volume) {
    Song song;
    song.samples = {smallSample(true)};
    // The note replaces whatever the pattern had in the first cell. This is done before the
    // patterns are moved into the song; after the move only song.patterns may be used, as the
    // order loop does.
    for (Pattern& p : patterns) p.rows[0][0] = Cell{.note = noteC4, .sample = 1, .volume = int8_t(volume)};
    song.patterns = std::move(patterns);
    for (size_t k = 0; k < song.patterns.size(); ++k) song.orders.push_back(uint8_t(k));
    return song;
}

TEST(GdmWriter, SpeedChangesInsideAPatternLengthenTheirRows) {
    Pattern p;
    p.rowCount = 8;
    p.speed = 6;
    p.tempo = 125;
    // Pairs of row and speed. Row 3 goes to speed 7 and row 4 back to 6, so a single row is
    // longer: 49 ticks of 960 frames, 47040 in all, instead of 48 ticks.
    p.speedAt = {{3, 7}, {4, 6}};
    Song song = heldNoteSong({p, p}, 40);
    const ModulePtr mod = loadModule(writeGdm(song));
    ASSERT_TRUE(mod);
    int64_t total = 0;
    const std::vector<int64_t> starts = orderStarts(mod.get(), total, 1);
    const int64_t pattern = (7 * 6 + 7) * 960;  // seven rows at speed 6, one at speed 7
    EXPECT_EQ(starts, (std::vector<int64_t>{0, pattern}));
    EXPECT_EQ(total, 2 * pattern);

    // Eight rows are numbered 0 to 7, so row 8 is the first one outside the pattern.
    song.patterns[0].speedAt = {{8, 7}};
    EXPECT_THROW(writeGdm(song), GdmError) << "a speed change after the last row";
}

TEST(GdmWriter, GlobalVolumeSetsTheWholeSongsLevelFromItsRow) {
    // The same held note in two orders, the second at half the global volume: 6 dB down.
    Pattern loud;
    loud.rowCount = 16;
    loud.globalVolume = 64;
    Pattern half = loud;
    half.globalVolume = 32;
    const ModulePtr mod = loadModule(writeGdm(heldNoteSong({loud, half}, 64)));
    ASSERT_TRUE(mod);
    // Four seconds of stereo, 192000 frames, hold both patterns of 92160 frames each.
    std::vector<float> pcm(2 * 48000 * 4);
    const size_t frames = openmpt_module_read_interleaved_float_stereo(mod.get(), 48000, pcm.size() / 2, pcm.data());
    const size_t pattern = 16 * 6 * 960;  // speed 6 at 125 BPM
    ASSERT_GE(frames, 2 * pattern);
    // Sums the squares over a range of frames. The indices are doubled because left and right
    // samples alternate.
    auto power = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t k = 2 * from; k < 2 * to; ++k) sum += double(pcm[k]) * pcm[k];
        return sum;
    };
    // Half the amplitude is a quarter of the power, and 10 log10(1/4) is -6.02 dB. The first 2000
    // frames of each pattern are left out, so the note's start and the change of level do not
    // count.
    EXPECT_NEAR(10 * std::log10(power(pattern + 2000, 2 * pattern) / power(2000, pattern)), -6.02, 0.1);
}

// Checks a plan against the rules of the song-wide grid, for any target table.
void expectPlanKeepsTheGrid(const std::vector<int32_t>& targets, int bpm) {
    // Targets are in milliseconds, 48 frames each, and the last one is the end of the song, so the
    // plan has one order fewer than there are targets. Between marks an order whose start the
    // planner may choose.
    const std::vector<OrderTiming> plan = planOrders(targets, bpm);
    ASSERT_EQ(plan.size() + 1, targets.size());
    int64_t start = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        const OrderTiming& o = plan[k];
        EXPECT_EQ(o.startFrame, start);
        if (targets[k] != Between) {
            EXPECT_EQ(o.firstStep, 0) << "a fixed order starts its section";
            // A fixed order may miss its target by 12 ms, 576 frames, either way. The start is the
            // sum of the frames planned so far, so the error must not build up from one section to
            // the next.
            EXPECT_NEAR(double(o.startFrame), targets[k] * 48.0, 0.012 * 48000);
        } else {
            // An order left to the planner continues the section before it, so it can never be the
            // first.
            ASSERT_GT(k, 0u);
            EXPECT_EQ(o.section, plan[k - 1].section);
            EXPECT_EQ(o.firstStep, plan[k - 1].firstStep + plan[k - 1].steps) << "the bars run on";
            EXPECT_EQ(o.tempo, plan[k - 1].tempo) << "one tempo per section";
            EXPECT_FALSE(o.tempoChange);
        }
        // True for the order that reaches the end of its section; a short bar and lengthened rows
        // are allowed there only.
        const bool closes = o.firstStep + o.steps == o.sectionSteps;
        const int bars = o.sectionSteps / StepsPerBar;
        const int sectionOrders = int(std::count_if(plan.begin(), plan.end(), [&](const OrderTiming& p) { return p.section == o.section; }));
        // With fewer bars than orders some orders must be shorter than a bar, and then only the
        // whole-beat checks below apply.
        if (bars >= sectionOrders) {
            // Whole bars; only the section's last order closes with the short bar.
            EXPECT_EQ(o.firstStep % StepsPerBar, 0);
            EXPECT_EQ((o.steps - (closes ? o.fillSteps : 0)) % StepsPerBar, 0);
        }
        EXPECT_LT(o.fillSteps, StepsPerBar);
        EXPECT_EQ(o.fillSteps % 4, 0) << "a short bar of whole beats";
        EXPECT_EQ(o.steps % 4, 0) << "orders of whole beats";
        // Holds trivially when no rows are adjusted; otherwise the order must be the one that
        // closes its section.
        EXPECT_EQ(o.adjustRows != 0, o.adjustRows != 0 && closes) << "only the section's last rows are adjusted";
        EXPECT_LE(o.rows, 64);
        EXPECT_EQ(o.rows * o.stepsPerRow(), o.steps);
        EXPECT_EQ(o.speed, o.coarse ? 12 : 6);
        int64_t frames = 0;
        // The tick length is rounded down to whole frames, as in the playing test: at 84 BPM it is
        // 1428 frames. Summing row by row takes in the rows that are a tick longer.
        for (int r = 0; r < o.rows; ++r) frames += int64_t(o.rowSpeed(r)) * (120000 / o.tempo);
        EXPECT_EQ(o.frames, frames);
        start += o.frames;
    }
    // The song may not end before its last target, but may run up to three seconds past it to
    // complete a bar.
    EXPECT_GE(start, int64_t(targets.back()) * 48);
    EXPECT_LE(start, int64_t(targets.back()) * 48 + 3 * 48000);
    EXPECT_EQ(plan.back().sectionSteps % StepsPerBar, 0) << "the song ends on a bar line";
}

TEST(OrderPlanner, FixedOrdersStartOnTimeAndTheBarsRunOnBetweenThem) {
    struct Case { std::vector<int32_t> targets; int bpm; };
    const Case cases[] = {
        {{0, 5750, 11500, 14000, 27000, 33000}, 84},
        {{0, Between, Between, 34500, Between, 53200, 55500, 61000}, 84},
        // More orders than bars: the orders are cut at beats.
        {{0, 5100, Between, Between, Between, 8400, 10100, 15000}, 132},
        // A long stretch needs eighth-note rows.
        {{0, Between, Between, Between, 51800, 58000}, 84},
    };
    for (const Case& c : cases) expectPlanKeepsTheGrid(c.targets, c.bpm);
    // 51.8 s at 84 BPM is about 18 bars for four orders. More than four bars of sixteenths do not
    // fit in 64 rows, so rows of two steps at speed 12 are used.
    const std::vector<OrderTiming> plan = planOrders(cases[3].targets, 84);
    EXPECT_TRUE(plan[0].coarse);
    EXPECT_EQ(plan[0].speed, 12);
}

TEST(OrderPlanner, KeepsTheBaseTempoWhereBarsAndAFewSlowerRowsReach) {
    // 12 bars at 84 BPM are 34.272 s: 34.4 s is made up by rows a tick longer, not by another tempo.
    const std::vector<OrderTiming> plan = planOrders(std::vector<int32_t>{0, Between, Between, 34400, 40000}, 84);
    for (const OrderTiming& o : plan) EXPECT_EQ(o.tempo, 84);
    EXPECT_EQ(plan[2].firstStep + plan[2].steps, 12 * StepsPerBar);
    EXPECT_EQ(plan[2].fillSteps, 0);
    // The gap of 128 ms is 6144 frames, a little over four ticks of 1428. Four longer rows would
    // add 119 ms, which is within the 12 ms allowed.
    EXPECT_GT(plan[2].adjustRows, 0);
    // The last row is lengthened but the one before it is not, so the longer rows are not simply
    // the final ones in a run.
    EXPECT_TRUE(plan[2].adjusted(plan[2].rows - 1));
    EXPECT_FALSE(plan[2].adjusted(plan[2].rows - 2));
}

TEST(OrderPlanner, SharesWeighHowASectionsBarsAreSplit) {
    struct Case { std::vector<int32_t> targets; std::vector<uint8_t> shares; std::vector<int> bars; };
    // Shares are weights for each order, including those of later sections, and only whole bars
    // are handed out. With 2 to 1, six bars become four and two; with 1, 1, 1 and 3, nine bars
    // become 2, 2, 2 and 3.
    const Case cases[] = {
        // Six bars at 84 BPM (17.136 s): evenly three and three, or four and two.
        {{0, Between, 17136, 20000}, {}, {3, 3}},
        {{0, Between, 17136, 20000}, {2, 1, 1}, {4, 2}},
        // Nine bars: the bar left over goes to the first order.
        {{0, Between, Between, Between, 25704, 30000}, {}, {3, 2, 2, 2}},
        {{0, Between, Between, Between, 25704, 30000}, {1, 1, 1, 3, 1}, {2, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        const std::vector<OrderTiming> plan = planOrders(c.targets, 84, c.shares);
        std::vector<int> bars;
        // Only the first section is compared; the order after it is there to give the section a
        // fixed end.
        for (const OrderTiming& o : plan)
            if (o.section == 0) bars.push_back(o.steps / StepsPerBar);
        EXPECT_EQ(bars, c.bars) << c.shares.size() << " shares";
    }
    // Three orders with two shares: the lengths must agree, the end target not counted.
    EXPECT_THROW(planOrders(std::vector<int32_t>{0, Between, 17136, 20000}, 84, std::vector<uint8_t>{1, 1}), GdmError)
        << "a share for every order";
}

TEST(OrderPlanner, RefusesTargetsItCannotMeet) {
    EXPECT_THROW(planOrders(std::vector<int32_t>{0, 5000, 4000, 9000}, 120), GdmError) << "a target before the previous one";
    EXPECT_THROW(planOrders(std::vector<int32_t>{0, 50, 9000}, 120), GdmError) << "an order shorter than a row";
    EXPECT_THROW(planOrders(std::vector<int32_t>{0, Between}, 120), GdmError) << "no end";
    // 100 s at 120 BPM is 800 sixteenths, or 400 rows of eighths, far beyond the 64 rows an order
    // can have.
    EXPECT_THROW(planOrders(std::vector<int32_t>{0, 100000, 101000}, 120), GdmError) << "more than two bars of eighths an order";
}

TEST(Notation, NotesChordsAndMelodyBars) {
    struct Case { const char* token; int note; };
    // A note is 12 times the octave plus the semitone above C: A4 is 48 + 9 = 57. Glide is a flag
    // added to the note number, while Hold and Rest are values of their own.
    const Case notes[] = {{"C4", 48}, {"A4", 57}, {"C#5", 61}, {"Bb4", 58}, {"B0", 11}, {"~D5", 62 | Glide}, {"-", Hold}, {".", Rest}};
    for (const Case& c : notes) EXPECT_EQ(parseNote(c.token), c.note) << c.token;
    // Cb0 would fall below zero, and a glide needs a note to go to, so "~-" is refused as well.
    for (const char* bad : {"H4", "C", "C8", "Cb0", "A#", "~", "~-"}) EXPECT_THROW(parseNote(bad), GdmError) << bad;

    const std::vector<Chord> chords = parseChords("Dm Bb F#m C");
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_EQ(chords[0], (Chord{2, true}));
    EXPECT_EQ(chords[1], (Chord{10, false}));
    EXPECT_EQ(chords[2], (Chord{6, true}));

    // Eighth-note bars fill every other sixteenth; sixteenth-note bars are taken as written.
    const auto bars = parseMelody("A4 - D5 - E5 - F5 . |F5 - - - - - E5 D5 | C5 D5 E5 - - - - - - - - - - - . .");
    // Bars always come out as 16 steps. In the first bar, eight tokens land on the even steps with
    // Hold between them, so the third token, D5, is at step 4 and the final rest at step 14.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0][0], 57);
    EXPECT_EQ(bars[0][1], Hold);
    EXPECT_EQ(bars[0][4], 62);
    EXPECT_EQ(bars[0][14], Rest);
    EXPECT_EQ(bars[1][0], 65);
    EXPECT_EQ(bars[2][1], 62);
    EXPECT_EQ(bars[2][15], Rest);
    // A bar must have 8 or 16 tokens; three, or a lone one in the second bar, are refused.
    EXPECT_THROW(parseMelody("A4 - - |"), GdmError);
    EXPECT_THROW(parseMelody("A4 - - - - - - - | C5"), GdmError);
}

TEST(Voicing, EachChordTakesTheInversionNearestTheLastOne) {
    const std::vector<Chord> chords = parseChords("Dm Bb F C Dm Bb Gm A Dm");
    std::optional<Voicing> last;
    for (const Chord& c : chords) {
        // The first chord has no predecessor and passes a null pointer. Later ones pass the
        // voicing before them, so the result depends on the order of the chords.
        const Voicing v = nearestVoicing(c, last ? &*last : nullptr);
        const std::array<int, 4> iv = synth::padIntervals(!c.minor, v.inversion);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(v.notes[k], v.lowest + iv[k]);
            // Semitones above the chord's root, brought into 0 to 11; the second remainder is
            // needed because % keeps the sign of a negative difference.
            const int degree = ((v.notes[k] - c.root) % 12 + 12) % 12;
            EXPECT_TRUE(degree == 0 || degree == (c.minor ? 3 : 4) || degree == 7) << "a note outside the chord";
            // Common tones stay, the others step: no voice leaps, as root position would (Bb to F: 7).
            if (last) {
                // Voices are compared by position, each with the same voice of the chord before,
                // and may move five semitones at most.
                EXPECT_LE(std::abs(v.notes[k] - last->notes[k]), 5) << "voice " << k;
            }
        }
        // The lowest voice stays between 43 and 56, so a long run of nearest steps cannot drift
        // out of the register.
        EXPECT_GE(v.lowest, 43);
        EXPECT_LE(v.lowest, 56);
        last = v;
    }
}

}  // namespace
