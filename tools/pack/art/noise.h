// Deterministic building blocks for the generators: a small PRNG, an integer sine table, and value
// noise / fractal noise that tile on a chosen period. Everything is integer arithmetic (the sine
// table is built once with + - * / only), so the packs come out the same on every machine.
#pragma once

#include <cstdint>

namespace pack::art {

// A 32-bit xorshift generator with a fixed, documented sequence. Seed 0 is replaced by 1.
class Random {
public:
    explicit Random(uint32_t seed = 1) : state_(seed == 0 ? 1u : seed) {}
    uint32_t next();
    // Uniform in 0 .. bound-1 (bound >= 1).
    uint32_t below(uint32_t bound);
    // Uniform in lo .. hi inclusive.
    int32_t range(int32_t lo, int32_t hi);

private:
    uint32_t state_;
};

// A 32-bit hash of a few integers (for lattice values).
uint32_t hash32(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// Integer sine and cosine: 4096 angle steps per turn, results in 1.16 fixed point (65536 = 1.0).
inline constexpr int32_t AngleSteps = 4096;
inline constexpr int32_t TrigOne = 65536;
int32_t isin(int32_t angle);
int32_t icos(int32_t angle);

// Value noise: random values on a lattice of `cells` x `cells` cells spread over `period` x
// `period` pixels, smoothly interpolated. Pixel coordinates in 24.8 fixed point (256 = one
// pixel); the result repeats every `period` pixels in x and y. Result 0..65535.
uint16_t valueNoise(uint32_t seed, int32_t x256, int32_t y256, int32_t period, int32_t cells);

// Fractal sum of `octaves` value noises, cells doubling and amplitude multiplied by gain/256 per
// octave; tiles on `period`. Normalised to 0..65535.
uint16_t fractalNoise(uint32_t seed, int32_t x256, int32_t y256, int32_t period, int32_t cells, int octaves,
                      int32_t gain256 = 128);

// Pixel-coordinate conveniences (the centre of pixel x, y).
inline uint16_t valueNoiseAt(uint32_t seed, int32_t x, int32_t y, int32_t period, int32_t cells) {
    return valueNoise(seed, x * 256 + 128, y * 256 + 128, period, cells);
}
inline uint16_t fractalNoiseAt(uint32_t seed, int32_t x, int32_t y, int32_t period, int32_t cells, int octaves,
                               int32_t gain256 = 128) {
    return fractalNoise(seed, x * 256 + 128, y * 256 + 128, period, cells, octaves, gain256);
}

}  // namespace pack::art
