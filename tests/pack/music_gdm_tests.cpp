// The GDM writer, the order-timing planner and the note notation, checked against libopenmpt.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <functional>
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
    std::vector<int64_t> starts;
    std::vector<int16_t> buffer(2 * block);
    int64_t frame = 0;
    for (;;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, 48000, block, buffer.data());
        if (n == 0) break;
        const int order = openmpt_module_get_current_order(mod);
        while (int(starts.size()) <= order) starts.push_back(frame);
        frame += int64_t(n);
    }
    totalFrames = frame;
    return starts;
}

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
    cut.rowCount = 10;
    cut.speed = 3;
    cut.tempo = 200;
    for (int ch = 0; ch < 5; ++ch) cut.rows[0][size_t(ch)] = Cell{.note = 60, .sample = 2, .effect = fx::Vibrato, .param = 0x21};
    cut.rows[9][7] = Cell{.note = 50, .sample = 1, .volume = 64, .effect = fx::Extended, .param = 0xC2};
    Pattern one;
    one.rowCount = 1;
    one.speed = 12;
    one.tempo = 100;
    song.patterns = {full, cut, one};
    song.orders = {0, 1, 2, 1};
    return song;
}

TEST(GdmWriter, HeaderBlocksAndSampleHeaderLayout) {
    const Song song = threeOrderSong();
    const Bytes b = writeGdm(song);
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    ASSERT_GT(b.size(), HeaderSize);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "GDM");
    EXPECT_EQ(b[3], 0xFE);
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 68, b.begin() + 71)), (std::vector<uint8_t>{0x0D, 0x0A, 0x1A}));
    EXPECT_EQ(std::string(b.begin() + 71, b.begin() + 75), "GMFS");
    EXPECT_EQ(b[75], 1);
    EXPECT_EQ(b[76], 0);
    EXPECT_EQ(b[116] | b[117] << 8, 3);  // original format S3M
    for (size_t ch = 0; ch < PanMapSize; ++ch) EXPECT_EQ(b[PanMapOffset + ch] == 0xFF, ch >= 8) << ch;
    EXPECT_EQ(b[122], 3);  // orders - 1
    EXPECT_EQ(b[127], 2);  // patterns - 1
    EXPECT_EQ(b[136], 1);  // samples - 1
    EXPECT_EQ(u32(118), HeaderSize);
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + HeaderSize, b.begin() + HeaderSize + 4)), song.orders);
    const size_t sampleHeaders = u32(128);
    EXPECT_EQ(u32(sampleHeaders + 45), 64u);  // length in bytes
    EXPECT_EQ(u32(sampleHeaders + 49), 0u);   // loop start
    EXPECT_EQ(u32(sampleHeaders + 53), 65u);  // loop end is stored one past the exclusive end
    EXPECT_EQ(b[sampleHeaders + 57], 0x05);   // loop, default volume
    EXPECT_EQ(b[sampleHeaders + 62 + 57], 0x04);
    const size_t data = u32(132);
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
    const std::vector<int64_t> starts = orderStarts(mod.get(), total, 1);
    // Rows of speed x floor(120000 / tempo) frames; the 10-row pattern ends at its break.
    const int64_t first = 64 * 6 * 960, second = 10 * 3 * 600, third = 1 * 12 * 1200;
    EXPECT_EQ(starts, (std::vector<int64_t>{0, first, first + second, first + second + third}));
    EXPECT_EQ(total, first + 2 * second + third);
}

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
             for (Cell& c : s.patterns[1].rows[9]) c = Cell{.effect = fx::Vibrato, .param = 0x11};
         }},
        {"pan out of range", [](Song& s) { s.pans[2] = 17; }},
        {"loop start at the end", [](Song& s) { s.samples[0].loopStart = 64; }},
        {"long title", [](Song& s) { s.title = std::string(33, 'x'); }},
    };
    for (const Case& c : cases) {
        Song song = threeOrderSong();
        c.spoil(song);
        EXPECT_THROW(writeGdm(song), GdmError) << c.what;
    }
}

TEST(OrderPlanner, TargetsBetweenKnownTimesAreSpreadEvenly) {
    constexpr auto t = resolveTargets(std::array<int32_t, 7>{0, Between, Between, 3000, Between, 5000, 6000});
    EXPECT_EQ(t, (std::array<int32_t, 7>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
}

TEST(OrderPlanner, EveryOrderStartsOnItsTargetAndTheLastLastsLongEnough) {
    struct Case { std::vector<int32_t> targets; int bpm; };
    const Case cases[] = {
        {{0, 5750, 11500, 14000, 27000, 33000}, 84},
        {{0, 825, 1650, 2475, 3300, 13400, 19000}, 132},
    };
    for (const Case& c : cases) {
        const std::vector<OrderTiming> plan = planOrders(c.targets, c.bpm);
        ASSERT_EQ(plan.size() + 1, c.targets.size());
        int64_t start = 0;
        for (size_t k = 0; k < plan.size(); ++k) {
            SCOPED_TRACE(k);
            const OrderTiming& o = plan[k];
            EXPECT_EQ(o.startFrame, start);
            EXPECT_NEAR(double(o.startFrame), c.targets[k] * 48.0, 0.1 * 48000);
            EXPECT_EQ(o.frames, int64_t(o.rows) * o.speed * (120000 / o.tempo));
            EXPECT_LE(o.rows, 64);
            EXPECT_EQ(o.coarse, o.beats > 16);
            EXPECT_EQ(o.rows, o.coarse ? 2 * o.beats : 4 * o.beats);
            start += o.frames;
        }
        EXPECT_GE(start, int64_t(c.targets.back()) * 48);
        EXPECT_LE(start, int64_t(c.targets.back()) * 48 + 3 * 48000 / 2);
    }
}

TEST(Notation, NotesChordsAndMelodyBars) {
    struct Case { const char* token; int note; };
    const Case notes[] = {{"C4", 48}, {"A4", 57}, {"C#5", 61}, {"Bb4", 58}, {"B0", 11}, {"-", -1}, {".", -2}};
    for (const Case& c : notes) EXPECT_EQ(parseNote(c.token), c.note) << c.token;
    for (const char* bad : {"H4", "C", "C8", "Cb0", "A#"}) EXPECT_THROW(parseNote(bad), GdmError) << bad;

    const std::vector<Chord> chords = parseChords("Dm Bb F#m C");
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_EQ(chords[0].root, 2);
    EXPECT_TRUE(chords[0].minor);
    EXPECT_EQ(chords[1].root, 10);
    EXPECT_FALSE(chords[1].minor);
    EXPECT_EQ(chords[2].root, 6);
    EXPECT_TRUE(chords[2].minor);

    const auto bars = parseMelody("A4 - D5 - E5 - F5 . |F5 - - - - - E5 D5");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0][2], 62);
    EXPECT_EQ(bars[0][7], -2);
    EXPECT_EQ(bars[1][0], 65);
    EXPECT_THROW(parseMelody("A4 - - |"), GdmError);
    EXPECT_THROW(parseMelody("A4 - - - - - - - | C5"), GdmError);
}

}  // namespace
