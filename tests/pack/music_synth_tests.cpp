// The integer synthesizer: its sine table, the tuning of the pitched instruments as libopenmpt
// plays them, and the shape of the samples (levels, loops that join without a click).
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tests/pack/music_listening.h"
#include "tests/pack/openmpt_module.h"
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/gdm.h"
#include "tools/pack/music/synth.h"
#include "tools/pack/music/tunes.h"

namespace {

using namespace pack::music;
using synth::Tone;

TEST(Synth, SineTableIsWithinOneStepOfTheTrueSine) {
    for (uint32_t k = 0; k < 4096; ++k) {
        const double expected = 32767.0 * std::sin(2 * std::numbers::pi * k / 4096.0);
        EXPECT_NEAR(synth::sine(k << 20), expected, 1.0) << k;
    }
}

// A song of one note of one sample.
Bytes oneNote(const Sample& sample, int note) {
    Song song;
    song.samples = {sample};
    Pattern p;
    p.rowCount = 32;
    p.rows[0][0] = Cell{.note = int8_t(note), .sample = 1, .volume = 64};
    song.patterns = {p};
    song.orders = {0};
    return writeGdm(song);
}

// Plays A-4 of a sample alone through libopenmpt: one second of the left channel at 48 kHz.
std::vector<float> playA4(const Sample& sample) {
    const Bytes image = oneNote(sample, noteC4 + 9);
    const pack_tests::ModulePtr mod = pack_tests::loadModule(image);
    std::vector<float> pcm(2 * 48000), left(48000);
    if (mod) openmpt_module_read_interleaved_float_stereo(mod.get(), 48000, 48000, pcm.data());
    for (size_t k = 0; k < left.size(); ++k) left[k] = pcm[2 * k];
    return left;
}

// The fundamental in Hz, from the first strong peak of the autocorrelation between 0.25 s and 0.75 s.
double playedFrequency(const Sample& sample) {
    const std::vector<float> pcm = playA4(sample);
    constexpr size_t from = 12000, span = 24000, maxLag = 1000;
    std::vector<double> ac(maxLag + 1);
    for (size_t lag = 0; lag <= maxLag; ++lag)
        for (size_t k = from; k < from + span; ++k) ac[lag] += double(pcm[k]) * pcm[k + lag];
    for (size_t lag = 20; lag < maxLag; ++lag) {
        if (ac[lag] > 0.8 * ac[0] && ac[lag] >= ac[lag - 1] && ac[lag] >= ac[lag + 1]) {
            // Parabolic refinement of the peak.
            const double a = ac[lag - 1], b = ac[lag], c = ac[lag + 1];
            const double shift = 0.5 * (a - c) / (a - 2 * b + c);
            return 48000.0 / (double(lag) + shift);
        }
    }
    return 0;
}

// Energy of one frequency over the first half second (Goertzel).
double energyAt(const std::vector<float>& pcm, double hz) {
    const double w = 2 * std::numbers::pi * hz / 48000.0, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t k = 0; k < 24000; ++k) {
        const double s0 = pcm[k] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST(Synth, PitchedInstrumentsPlayA440AtNoteA4) {
    const Sample harmonic[] = {synth::bass(Tone::Warm), synth::bass(Tone::Bright), synth::lead(Tone::Warm),
                               synth::lead(Tone::Bright), synth::voice(Tone::Bright), synth::pluck()};
    for (const Sample& s : harmonic) EXPECT_NEAR(playedFrequency(s), 440.0, 440.0 * 0.006) << s.name;
    // The bell's partials are not harmonic: its strongest line is the fundamental, not a semitone off.
    const std::vector<float> bell = playA4(synth::bell());
    EXPECT_GT(energyAt(bell, 440.0), 20 * energyAt(bell, 415.3));
    EXPECT_GT(energyAt(bell, 440.0), 20 * energyAt(bell, 466.2));
}

TEST(Synth, SamplesAreFullCentredAndLoopWithoutAStep) {
    const Sample samples[] = {synth::kick(Tone::Warm), synth::kick(Tone::Bright), synth::snare(Tone::Warm),
                              synth::snare(Tone::Bright), synth::closedHat(), synth::openHat(), synth::crash(),
                              synth::riser(), synth::tom(), synth::bass(Tone::Warm), synth::bass(Tone::Bright),
                              synth::pad(false, 0, Tone::Warm), synth::pad(true, 1, Tone::Bright), synth::pad(false, 2, Tone::Bright), synth::voice(Tone::Warm), synth::stab(false), synth::stab(true),
                              synth::lead(Tone::Warm), synth::lead(Tone::Bright), synth::pluck(), synth::bell()};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.data.empty());
        int low = 255, high = 0;
        int64_t sum = 0;
        for (uint8_t v : s.data) low = std::min<int>(low, v), high = std::max<int>(high, v), sum += v;
        EXPECT_GE(std::max(high - 128, 128 - low), 123);  // normalised to a peak of 124 around 128
        EXPECT_NEAR(double(sum) / double(s.data.size()), 128.0, 6.0);
        if (s.loopStart) {
            // The frame after the last one is the loop start: the step across the join is an ordinary one.
            const size_t start = *s.loopStart;
            const int before = start > 0 ? s.data[start - 1] : s.data.back();
            EXPECT_NEAR(int(s.data.back()), before, 3);
        } else {
            // A one-shot sample dies away to silence.
            EXPECT_NEAR(int(s.data.back()), 128, 1);
        }
    }
}

TEST(Synth, EverySampleRisesFromSilenceAtTheHighestNoteItIsPlayed) {
    for (const Song& song : {composeTune(partOneSheet()), composeTune(partTwoSheet())}) {
        std::vector<int> highest(song.samples.size(), -1);
        for (const Pattern& p : song.patterns)
            for (const auto& row : p.rows)
                for (const Cell& c : row)
                    if (c.note >= 0) highest[c.sample - 1u] = std::max<int>(highest[c.sample - 1u], c.note);
        for (size_t k = 0; k < song.samples.size(); ++k) {
            if (highest[k] < 0) continue;
            const Sample& s = song.samples[k];
            SCOPED_TRACE(s.name + " up to note " + std::to_string(highest[k]));
            // Frames in a millisecond of the sample as that note plays it.
            const double rate = s.c4Rate * std::pow(2.0, (highest[k] - noteC4) / 12.0);
            const size_t millisecond = size_t(std::ceil(rate / 1000));
            ASSERT_GT(s.data.size(), millisecond);
            EXPECT_LE(std::abs(int(s.data[0]) - 128), 2) << "the first frame is not silence";
            for (size_t n = 0; n < millisecond; ++n)
                EXPECT_LE(std::abs(int(s.data[n]) - 128), 2.0 + 124.0 * double(n + 1) / double(millisecond))
                    << "frame " << n << " rises faster than over a millisecond";
        }
    }
}

TEST(Synth, TheKickStartsWithAClick) {
    // Most of a kick is below 150 Hz; its click is the beater: in its first 20 ms at least a tenth
    // of the energy is between 250 Hz and 4 kHz.
    for (Tone tone : {Tone::Warm, Tone::Bright}) {
        const music_listening::Render r = music_listening::render(oneNote(synth::kick(tone), noteC4));
        const std::vector<music_listening::Biquad> band{music_listening::butterworth(250, true), music_listening::butterworth(250, true),
                                                        music_listening::butterworth(4000, false), music_listening::butterworth(4000, false)};
        const int64_t window = 48000 / 50;
        const double click = music_listening::balance(r, band, 0, window).powerDb();
        const double all = music_listening::balance(r, {}, 0, window).powerDb();
        EXPECT_GE(click - all, -10.0) << (tone == Tone::Warm ? "warm" : "bright") << " kick";
    }
}

}  // namespace
