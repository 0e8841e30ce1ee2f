#include "tools/pack/music/synth.h"

#include <array>
#include <cstdlib>

namespace pack::music::synth {
namespace {

// Quarter-wave sine in Q15 from a fixed-point Taylor series (Q30), so no library function decides a bit.
constexpr std::array<int32_t, 4096> makeSineTable() {
    std::array<int32_t, 4096> table{};
    constexpr int64_t piQ30 = 3373259426;  // pi * 2^30
    std::array<int32_t, 1025> quarter{};
    for (int64_t i = 0; i <= 1024; ++i) {
        const int64_t x = piQ30 / 2 * i / 1024;  // angle in Q30, 0..pi/2
        const int64_t x2 = (x * x) >> 30;
        int64_t term = x;
        int64_t sum = x;
        for (int64_t n = 1; n <= 8; ++n) {
            term = -((term * x2) >> 30) / ((2 * n) * (2 * n + 1));
            sum += term;
        }
        quarter[size_t(i)] = int32_t((sum * 32767 + (int64_t{1} << 29)) >> 30);  // 32767 * sin, rounded
    }
    for (size_t i = 0; i < 1024; ++i) {
        table[i] = quarter[i];
        table[1024 + i] = quarter[1024 - i];
        table[2048 + i] = -quarter[i];
        table[3072 + i] = -quarter[1024 - i];
    }
    return table;
}
constexpr std::array<int32_t, 4096> SineTable = makeSineTable();
static_assert(SineTable[0] == 0 && SineTable[1024] == 32767 && SineTable[3072] == -32767);

using Signal = std::vector<int32_t>;

// Loops of a power-of-two length repeat exactly when every partial makes a whole number of cycles.
constexpr uint32_t loopIncrement(uint32_t cyclesPerLoop, int loopLog2) { return cyclesPerLoop << (32 - loopLog2); }

// Adds a sine partial of amplitude amp (Q15) at increment inc, starting at the given phase.
void addSine(Signal& out, uint32_t inc, int32_t amp, uint32_t phase = 0) {
    for (int32_t& v : out) {
        v += int32_t((int64_t(sine(phase)) * amp) >> 15);
        phase += inc;
    }
}

// A band-limited sawtooth-like tone: harmonics 1..count, each weighted by weight(h) in Q15.
template <typename Weight>
void addHarmonics(Signal& out, uint32_t fundamentalInc, int count, Weight weight, int32_t amp, Noise& phases) {
    for (int h = 1; h <= count; ++h) {
        const int32_t w = weight(h);
        if (w == 0) continue;
        addSine(out, fundamentalInc * uint32_t(h), int32_t((int64_t(w) * amp) >> 15), uint32_t(phases.next()) << 16);
    }
}

// 1/h with a soft low-pass roll-off above harmonic `corner`, in Q15.
int32_t sawWeight(int h, int corner) {
    return int32_t(int64_t(32767) * corner * corner / (int64_t(h) * (int64_t(corner) * corner + int64_t(h) * h)));
}

// One-pole low-pass; coefficient in Q16 (65536 = no filtering).
struct LowPass {
    int32_t state = 0;
    int32_t process(int32_t x, int32_t coefficient) {
        state += int32_t((int64_t(x - state) * coefficient) >> 16);
        return state;
    }
};

void fadeOutTail(Signal& s, size_t frames) {
    const size_t n = s.size() < frames ? s.size() : frames;
    for (size_t k = 0; k < n; ++k) {
        int32_t& v = s[s.size() - n + k];
        v = int32_t(int64_t(v) * int64_t(n - k) / int64_t(n));
    }
}

// Every sample starts from silence and rises over `riseFrames` (at least a millisecond at the
// highest pitch the tunes play it), so no note starts with a click.
Sample finish(const char* name, Signal s, uint16_t c4Rate, int64_t riseFrames, std::optional<uint32_t> loopStart = {}) {
    const int64_t rise = std::min<int64_t>(riseFrames, int64_t(s.size()));
    for (int64_t n = 0; n < rise; ++n) s[size_t(n)] = int32_t(int64_t(s[size_t(n)]) * n / rise);
    Sample out;
    out.name = name;
    out.data = toUnsigned8(s);
    out.c4Rate = c4Rate;
    out.loopStart = loopStart;
    return out;
}

// Pitch-swept sine with a decaying level: kicks and toms.
Signal sweptDrum(int64_t rate, int64_t length, int64_t startMilliHz, int64_t endMilliHz, int64_t sweepFrames,
                 int64_t decayFrames, int32_t clickLevel) {
    Signal s(size_t(length), 0);
    Decay sweep{.timeConstant = sweepFrames};
    Decay level{.timeConstant = decayFrames};
    Noise click{0x1234567u};
    const int64_t startInc = phaseIncrement(startMilliHz, rate), endInc = phaseIncrement(endMilliHz, rate);
    uint32_t phase = 0;
    for (int64_t n = 0; n < length; ++n) {
        const int32_t sw = sweep.step();
        const int32_t lv = level.step();
        int32_t v = int32_t((int64_t(sine(phase)) * lv) >> 15);
        if (n < 48) v += int32_t(int64_t(click.next()) * clickLevel * (48 - n) / (48 * 32768));
        s[size_t(n)] = v;
        phase += uint32_t(endInc + (((startInc - endInc) * sw) >> 15));
    }
    fadeOutTail(s, size_t(rate / 50));
    return s;
}

// High-passed noise with a decaying level: hats and cymbals.
Signal metalNoise(int64_t length, int64_t decayFrames, uint32_t seed, int32_t lowPass) {
    Signal s(size_t(length), 0);
    Noise noise{seed};
    Decay level{.timeConstant = decayFrames};
    LowPass lp, body;
    for (int64_t n = 0; n < length; ++n) {
        const int32_t x = lp.process(noise.next(), lowPass);
        const int32_t high = x - body.process(x, 9000);  // remove the low end
        s[size_t(n)] = int32_t((int64_t(high) * level.step()) >> 15);
    }
    fadeOutTail(s, 256);
    return s;
}

// Six detuned square waves at inharmonic ratios, high-passed: the ring of a cymbal or a hi-hat.
// The bank runs at `multiplier` times 410-1600 Hz; the first `hitFrames` ring up to half again louder.
Signal metalBank(int64_t rate, int64_t length, int64_t multiplier, int64_t decayFrames, int64_t hitFrames) {
    static constexpr int64_t partialsMilliHz[6] = {410600, 608800, 739200, 1045400, 1080000, 1600000};
    Signal s(size_t(length), 0);
    uint32_t phases[6] = {0x1000000u, 0x53000000u, 0x9A000000u, 0x27000000u, 0xC1000000u, 0x6E000000u};
    uint32_t incs[6];
    for (size_t k = 0; k < 6; ++k) incs[k] = phaseIncrement(partialsMilliHz[k] * multiplier, rate);
    Decay level{.timeConstant = decayFrames};
    LowPass body, air;
    for (int64_t n = 0; n < length; ++n) {
        int32_t sum = 0;
        for (size_t k = 0; k < 6; ++k) {
            sum += (phases[k] & 0x80000000u) ? -4096 : 4096;
            phases[k] += incs[k];
        }
        const int32_t high = sum - body.process(sum, 14000);  // only the sizzle above a few kHz stays
        const int32_t bright = high - air.process(high, 30000) / 2;
        const int32_t lv = level.step();
        const int32_t hit = n < hitFrames ? int32_t(32767 * (hitFrames - n) / hitFrames) : 0;
        s[size_t(n)] = int32_t((int64_t(bright) * (lv + hit / 2)) >> 15);
    }
    fadeOutTail(s, 256);
    return s;
}

// A soft knee towards the signal's own peak, x * (k + 1)p / (kp + |x|): louder body, the same
// peak. Knee 1 is strong (quiet parts twice as loud); higher knees are gentler.
void saturate(Signal& s, int64_t knee = 1) {
    int64_t peak = 1;
    for (int32_t v : s) peak = std::max<int64_t>(peak, std::llabs(v));
    for (int32_t& v : s) v = int32_t(int64_t(v) * (knee + 1) * peak / (knee * peak + std::llabs(v)));
}

// Adds `other` times num/den to `into` (same length or shorter).
void mix(Signal& into, const Signal& other, int32_t num, int32_t den) {
    int64_t a = 1, b = 1;
    for (int32_t v : into) a = std::max<int64_t>(a, std::llabs(v));
    for (int32_t v : other) b = std::max<int64_t>(b, std::llabs(v));
    for (size_t k = 0; k < into.size() && k < other.size(); ++k) into[k] += int32_t(int64_t(other[k]) * a * num / (b * den));
}

}  // namespace

int32_t sine(uint32_t phase) { return SineTable[phase >> 20]; }

int32_t Noise::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return int32_t(state >> 16) - 32768;
}

uint32_t phaseIncrement(int64_t milliHz, int64_t rateHz) {
    return uint32_t(((milliHz << 32) + rateHz * 500) / (rateHz * 1000));
}

uint16_t c4RateForPeriod(int64_t periodFrames, int64_t periodDivisor) {
    return uint16_t((middleCMilliHz * periodFrames + 500 * periodDivisor) / (1000 * periodDivisor));
}

std::vector<uint8_t> toUnsigned8(const std::vector<int32_t>& signal, int32_t peak) {
    int64_t maxAbs = 1;
    for (int32_t v : signal) maxAbs = std::max<int64_t>(maxAbs, std::llabs(v));
    std::vector<uint8_t> out(signal.size());
    for (size_t k = 0; k < signal.size(); ++k) {
        const int64_t scaled = int64_t(signal[k]) * peak * 2;
        int64_t v = (scaled >= 0 ? scaled + maxAbs : scaled - maxAbs) / (2 * maxAbs);  // rounded to nearest
        if (v > 127) v = 127;
        if (v < -128) v = -128;
        out[k] = uint8_t(v + 128);
    }
    return out;
}

Sample kick(Tone tone) {
    // The beater's click: the pitch falls from 1.6 kHz within a couple of milliseconds and a short
    // burst of bright noise rides on it; then the body drops from about 160 Hz to 48 Hz.
    const bool warm = tone == Tone::Warm;
    constexpr int64_t rate = 32000, length = 14000;
    Signal s(size_t(length), 0);
    Decay clickSweep{.timeConstant = 70}, bodySweep{.timeConstant = warm ? 1300 : 1000};
    Decay level{.timeConstant = warm ? 7000 : 5600}, burst{.timeConstant = 90};
    Noise noise{0x1234567u};
    LowPass low, top;
    const int64_t clickInc = phaseIncrement(1600000, rate), bodyInc = phaseIncrement(warm ? 150000 : 170000, rate),
                  endInc = phaseIncrement(48000, rate);
    uint32_t phase = 0;
    for (int64_t n = 0; n < length; ++n) {
        const int32_t lv = level.step();
        int32_t v = int32_t((int64_t(sine(phase)) * lv) >> 15);
        // Noise between about 1 and 6 kHz: what the ear hears as the beater.
        const int32_t raw = top.process(noise.next(), 40000);
        const int32_t bright = raw - low.process(raw, 13000);
        v += int32_t((int64_t(bright) * burst.step()) >> 15) * (warm ? 3 : 4) / 4;
        s[size_t(n)] = v;
        phase += uint32_t(endInc + (((bodyInc - endInc) * bodySweep.step()) >> 15) +
                          (((clickInc - bodyInc) * clickSweep.step()) >> 15));
    }
    saturate(s);
    fadeOutTail(s, size_t(rate / 50));
    return finish("kick", s, uint16_t(rate), 32);
}

Sample snare(Tone tone) {
    // A pitched body that drops from 260 Hz, a bright crack on the hit, then the rattle of the wires.
    const bool warm = tone == Tone::Warm;
    const int64_t rate = 32000, length = warm ? 18000 : 14000;
    Signal s(size_t(length), 0);
    Noise noise{0xBADC0DEu};
    Decay body{.timeConstant = 2600}, sweep{.timeConstant = 900}, crack{.timeConstant = 160},
        hiss{.timeConstant = warm ? 8000 : 5200};
    LowPass lp, low, crackLow;
    const int64_t topInc = phaseIncrement(260000, rate), bottomInc = phaseIncrement(185000, rate);
    uint32_t phase = 0;
    for (int64_t n = 0; n < length; ++n) {
        const int32_t raw = noise.next();
        const int32_t x = lp.process(raw, warm ? 38000 : 52000);
        const int32_t wires = x - low.process(x, 5000);
        const int32_t bright = raw - crackLow.process(raw, 20000);
        const int32_t tonePart = int32_t((int64_t(sine(phase)) * body.step()) >> 15);
        s[size_t(n)] = tonePart + int32_t((int64_t(wires) * hiss.step()) >> 15) * 3 / 2 +
                       int32_t((int64_t(bright) * crack.step()) >> 15) / 2;
        phase += uint32_t(bottomInc + (((topInc - bottomInc) * sweep.step()) >> 15));
    }
    // Twice through the soft knee: the crack keeps its edge and the body and wires carry.
    saturate(s);
    saturate(s);
    fadeOutTail(s, 600);
    return finish("snare", s, uint16_t(rate), 40);
}

// The metal rings are spiky; a soft knee twice over gives them the body of a real cymbal, so
// that at a sensible volume they are heard as much as the other drums.
Sample closedHat() {
    Signal s = metalBank(44100, 6600, 2, 2000, 0);
    mix(s, metalNoise(6600, 900, 0x51EDu, 60000), 1, 2);
    saturate(s);
    saturate(s);
    return finish("closed hat", s, 44100, 48);
}
Sample openHat() {
    Signal s = metalBank(44100, 22000, 2, 7000, 0);
    mix(s, metalNoise(22000, 5000, 0x0FE7u, 56000), 1, 2);
    saturate(s);
    saturate(s);
    return finish("open hat", s, 44100, 48);
}
Sample crash() {
    // The bank an octave below the hats' ring, with a splash of noise on top.
    Signal s = metalBank(32000, 80000, 1, 26000, 800);
    mix(s, metalNoise(80000, 9000, 0xC4A5Au, 50000), 2, 3);
    saturate(s);
    return finish("crash", s, 32000, 96);
}

Sample riser() {
    constexpr int64_t length = 64000;  // two seconds at 32 kHz
    Signal s(size_t(length), 0);
    Noise noise{0x5EEDu};
    LowPass lp, low;
    for (int64_t n = 0; n < length; ++n) {
        const int32_t cutoff = int32_t(2000 + 60000 * n / length);  // opens as it rises
        const int32_t x = lp.process(noise.next(), cutoff);
        const int32_t high = x - low.process(x, 3000);
        const int64_t rise = n * n / length;  // 0 .. length, quadratic
        s[size_t(n)] = int32_t(int64_t(high) * rise / length);
    }
    for (int64_t k = 0; k < 96; ++k) s[size_t(length - 1 - k)] = int32_t(int64_t(s[size_t(length - 1 - k)]) * k / 96);
    return finish("riser", s, 32000, 64);
}

Sample tom() {
    const Signal s = sweptDrum(22050, 9900, 140000, 88000, 1300, 4400, 3000);
    return finish("tom", s, 22050, 48);
}

Sample bass(Tone tone) {
    // C has 128 frames; the attack's extra brightness fades over the first loop length.
    constexpr int loopLog2 = 14;
    constexpr uint32_t loop = 1u << loopLog2, root = loop / 128;
    const int mellowCorner = tone == Tone::Warm ? 5 : 9;
    Signal mellow(size_t(2 * loop), 0), bright(size_t(2 * loop), 0);
    Noise phases{0xBA55u};
    addHarmonics(mellow, loopIncrement(root, loopLog2), 40, [&](int h) { return sawWeight(h, mellowCorner); }, 32767, phases);
    Noise samePhases{0xBA55u};  // the bright part shares the phases, so it only adds harmonics
    addHarmonics(bright, loopIncrement(root, loopLog2), 40,
                 [&](int h) { return sawWeight(h, 40) - sawWeight(h, mellowCorner); }, 32767, samePhases);
    Signal s(size_t(2 * loop), 0);
    for (size_t n = 0; n < s.size(); ++n) {
        const int64_t fade = n < loop ? int64_t(loop - n) * (loop - n) / loop : 0;  // quadratic, 0 at the loop
        s[n] = mellow[n] + int32_t(int64_t(bright[n]) * fade / loop);
    }
    return finish(tone == Tone::Warm ? "bass" : "bright bass", s, c4RateForPeriod(128), 96, loop);
}

std::array<int, 4> padIntervals(bool major, int inversion) {
    // Above the lowest note: root position, first and second inversion, the top note doubled an octave up.
    static constexpr int table[2][3][4] = {{{0, 3, 7, 12}, {0, 4, 9, 12}, {0, 5, 8, 12}},   // minor
                                           {{0, 4, 7, 12}, {0, 3, 8, 12}, {0, 5, 9, 12}}};  // major
    const int(&row)[4] = table[major ? 1 : 0][inversion % 3];
    return {row[0], row[1], row[2], row[3]};
}

Sample pad(bool major, int inversion, Tone tone) {
    // The lowest note C has 128 frames: 256 of its cycles per 32768-frame loop, the other voices in
    // whole cycles (equal temperament to within a few cents), each as three slightly detuned copies.
    static constexpr int64_t semitoneQ16[13] = {65536, 69433, 73562, 77936, 82570, 87480, 92682,
                                                98193, 104032, 110218, 116772, 123715, 131072};
    constexpr int loopLog2 = 15;
    constexpr uint32_t loop = 1u << loopLog2, attack = 160, rootCycles = 256;
    const bool warm = tone == Tone::Warm;
    const std::array<int, 4> intervals = padIntervals(major, inversion);
    const int32_t amps[4] = {30000, 26000, 26000, 17000};
    const int corner = warm ? 4 : 7, harmonics = warm ? 8 : 14;
    Signal s(size_t(attack + loop), 0);
    Noise phases{uint32_t(0x5555u + (major ? 0x1000u : 0u) + uint32_t(inversion) * 0x77u)};
    for (size_t v = 0; v < 4; ++v) {
        const uint32_t cycles = uint32_t((rootCycles * semitoneQ16[intervals[v]] + 32768) >> 16);
        for (int d = -1; d <= 1; ++d)
            addHarmonics(s, loopIncrement(uint32_t(int32_t(cycles) + d), loopLog2), harmonics,
                         [&](int h) { return sawWeight(h, corner); }, amps[v] / 3, phases);
    }
    // The partials' peaks meet now and then; a gentle knee keeps them from standing out.
    saturate(s, 3);
    // The short rise (in finish) lets a chord change sound at once without a click.
    static constexpr const char* names[2][2][3] = {
        {{"pad minor", "pad minor 6", "pad minor 6-4"}, {"pad major", "pad major 6", "pad major 6-4"}},
        {{"strings minor", "strings minor 6", "strings minor 6-4"}, {"strings major", "strings major 6", "strings major 6-4"}}};
    return finish(names[warm ? 0 : 1][major ? 1 : 0][inversion % 3], s, c4RateForPeriod(128), attack, attack);
}

Sample stab(bool major) {
    constexpr int loopLog2 = 16;
    constexpr size_t length = 24000;
    struct Voice { uint32_t cycles; int32_t amp; };
    const Voice voices[] = {{512, 32767}, {major ? 640u : 614u, 26000}, {768, 26000}, {1024, 22000}};
    Signal s(length, 0);
    Noise phases{major ? 0x57ABu : 0x57ACu};
    for (const Voice& v : voices)
        for (int d = -1; d <= 1; ++d)
            addHarmonics(s, loopIncrement(uint32_t(int32_t(v.cycles) + 2 * d), loopLog2), 18,
                         [&](int h) { return sawWeight(h, 12); }, v.amp / 3, phases);
    Decay level{.timeConstant = 7000};
    for (size_t n = 0; n < length; ++n) s[n] = int32_t((int64_t(s[n]) * level.step()) >> 15);
    fadeOutTail(s, 2000);
    return finish(major ? "stab major" : "stab minor", s, c4RateForPeriod(128), 200);
}

Sample lead(Tone tone) {
    // C has 64 frames; two voices, 256 and 257 cycles per 16384-frame loop, beat slowly. The first
    // 4096 frames are the attack: brighter and louder, settling into the loop that follows them.
    constexpr int loopLog2 = 14;
    constexpr uint32_t loop = 1u << loopLog2, head = 4096;
    const bool warm = tone == Tone::Warm;
    Signal body(size_t(head + loop), 0), edge(size_t(head + loop), 0);
    Noise phases{warm ? 0x1EADu : 0x2EADu};
    const auto weight = [&](int h) {
        if (warm) return (h % 2 == 1) ? sawWeight(h, 9) : sawWeight(h, 9) / 5;  // hollow, nearly square
        return sawWeight(h, 14);
    };
    addHarmonics(body, loopIncrement(256, loopLog2), warm ? 13 : 16, weight, 32767, phases);
    addHarmonics(body, loopIncrement(257, loopLog2), warm ? 13 : 16, weight, 24000, phases);
    Noise edgePhases{warm ? 0x1EAEu : 0x2EAEu};
    addHarmonics(edge, loopIncrement(256, loopLog2), 28, [&](int h) { return h < 4 ? 0 : sawWeight(h, 28); }, 32767, edgePhases);
    Signal s(size_t(head + loop), 0);
    for (size_t n = 0; n < s.size(); ++n) {
        // Level 1.35 falling to 1 and the extra edge fading, both quadratically over the head.
        const int64_t left = n < head ? int64_t(head - n) : 0;
        const int64_t fall = left * left / head;  // head .. 0
        const int64_t level = 65536 + 22938 * fall / head;
        s[n] = int32_t((int64_t(body[n]) * level >> 16) + int64_t(edge[n]) * fall / head / 2);
    }
    return finish(warm ? "lead" : "bright lead", s, c4RateForPeriod(64), 128, head);
}

Sample voice(Tone tone) {
    // A round flute-like tone for the counter-melody: mostly fundamental, a little second and third.
    // A short head rises from silence; the loop after it is one whole period of every partial.
    constexpr int loopLog2 = 14;
    constexpr uint32_t loop = 1u << loopLog2, head = 256;
    Signal s(size_t(head + loop), 0);
    const bool warm = tone == Tone::Warm;
    addSine(s, loopIncrement(256, loopLog2), 32767);
    addSine(s, loopIncrement(512, loopLog2), warm ? 6000 : 9000, 0x40000000u);
    addSine(s, loopIncrement(768, loopLog2), warm ? 7000 : 5000, 0x20000000u);
    addSine(s, loopIncrement(255, loopLog2), 9000, 0x60000000u);
    return finish(warm ? "voice" : "bright voice", s, c4RateForPeriod(64), 192, head);
}

Sample pluck() {
    // Karplus-Strong: a 64-frame delay line with a two-point average, so C has 64.5 frames.
    constexpr size_t length = 20000, period = 64;
    Signal s(length, 0);
    Noise noise{0x9111Cu};
    LowPass lp;
    for (size_t n = 0; n <= period; ++n) s[n] = lp.process(noise.next(), 30000);
    // The two-point average keeps any offset for ever: start the string from zero mean.
    int64_t mean = 0;
    for (size_t n = 0; n <= period; ++n) mean += s[n];
    mean /= int64_t(period + 1);
    for (size_t n = 0; n <= period; ++n) s[n] -= int32_t(mean);
    for (size_t n = period + 1; n < length; ++n) {
        const int64_t avg = (int64_t(s[n - period]) + s[n - period - 1]) / 2;
        s[n] = int32_t(avg * 65200 / 65536);
    }
    fadeOutTail(s, 3000);
    return finish("pluck", s, c4RateForPeriod(129, 2), 96);
}

Sample bell() {
    // C-5 at 32 kHz, so C-4 plays at 16 kHz.
    constexpr int64_t rate = 32000, length = 48000;
    struct Partial { int64_t ratioMilli; int32_t amp; int64_t decay; };
    const Partial partials[] = {{1000, 32767, 26000}, {2000, 9000, 14000}, {2756, 16000, 11000},
                                {5404, 9000, 5000}, {8933, 5000, 2500}};
    Signal s(size_t(length), 0);
    for (const Partial& p : partials) {
        const uint32_t inc = phaseIncrement(2 * middleCMilliHz * p.ratioMilli / 1000, rate);
        Decay level{.timeConstant = p.decay};
        uint32_t phase = 0;
        for (int64_t n = 0; n < length; ++n) {
            s[size_t(n)] += int32_t((((int64_t(sine(phase)) * p.amp) >> 15) * level.step()) >> 15);
            phase += inc;
        }
    }
    fadeOutTail(s, 4000);
    return finish("bell", s, uint16_t(rate / 2), 128);
}

}  // namespace pack::music::synth
