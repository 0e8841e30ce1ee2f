// Integer synthesis for the music modules: a Q15 sine table, a noise source, decaying envelopes
// and the instruments built from them. Everything is integer arithmetic, so every machine makes
// the same sample bytes. Samples come out as 8-bit unsigned PCM, normalised to a common peak.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/pack/music/gdm.h"

namespace pack::music::synth {

// sin(2 pi phase / 2^32) in Q15 (-32767..32767), from a 4096-entry table.
int32_t sine(uint32_t phase);

// xorshift32; the same sequence everywhere.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    int32_t next();  // -32768..32767
};

// Exponential decay in Q24: each step removes 1/timeConstant of the level.
struct Decay {
    int64_t level = int64_t{1} << 24;
    int64_t timeConstant = 1;  // in frames, >= 1
    int32_t step() {
        const int32_t out = int32_t(level >> 9);  // Q15
        level -= level / timeConstant;
        return out;
    }
};

// Phase increment for a frequency in milli-hertz at a sample rate in hertz.
uint32_t phaseIncrement(int64_t milliHz, int64_t rateHz);

// Scales a signal to peak ±peak and offsets it to unsigned 8-bit.
std::vector<uint8_t> toUnsigned8(const std::vector<int32_t>& signal, int32_t peak = 124);

// Frequencies of the pitch C at octave 4, in milli-hertz (equal temperament, A-4 = 440 Hz).
inline constexpr int64_t middleCMilliHz = 261626;

// Sample rate at which a waveform whose C has `periodFrames` frames (times 2 over `periodHalves`)
// plays C-4: the sample's c4Rate.
uint16_t c4RateForPeriod(int64_t periodFrames, int64_t periodDivisor = 1);

// The instruments. Each comes tuned so that note C-4 plays middle C (drums: their natural pitch).
enum class Tone { Warm, Bright };

Sample kick(Tone tone);
Sample snare(Tone tone);
Sample closedHat();
Sample openHat();
Sample crash();
Sample riser();             // a swell of noise that rises for about two seconds, then stops
Sample tom();
Sample bass(Tone tone);     // looped, with a brighter attack
// A looped chord sample, the lowest note at the played pitch: inversion 0 root position, 1 first
// inversion, 2 second inversion, with the top note doubled; a short rise, then the loop.
Sample pad(bool major, int inversion, Tone tone);
std::array<int, 4> padIntervals(bool major, int inversion);  // semitones above the lowest note
Sample stab(bool major);    // a short bright chord
Sample lead(Tone tone);     // two detuned voices; a brighter, louder attack, then the loop
Sample voice(Tone tone);    // looped, round: the counter-melody
Sample pluck();             // plucked string, decays on its own
Sample bell();              // inharmonic partials, decays on its own

}  // namespace pack::music::synth
