/*
 * Produces repeatable random numbers, table-based sines and tiling noise from fixed-point
 * integers. Fractal noise sums value noises under hashed seeds, and value noise blends hashed
 * lattice corners, so neither keeps state between calls. Only the generator object carries state,
 * which makes its results depend on the order of draws.
 */
#include "tools/pack/art/noise.h"

#include <array>
#include <stdexcept>

namespace pack::art {
namespace {

// sin(2 pi i / 4096) for i = 0 .. 1024 (a quarter turn), 1.16 fixed point. Built with a Taylor
// series in double using only + - * /, which IEEE 754 rounds exactly on every machine.
std::array<int32_t, 1025> buildQuarterSine() {
    std::array<int32_t, 1025> table{};
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= 1024; ++i) {
        const double x = 2.0 * pi * i / 4096.0;
        double term = x, sum = x;
        for (int k = 1; k < 20; ++k) {
            term = -term * x * x / double((2 * k) * (2 * k + 1));
            sum = sum + term;
        }
        // Adding 0.5 rounds to nearest, as the quarter turn has no negative values: entry 512 is
        // 46340.95 and becomes 46341.
        int32_t v = static_cast<int32_t>(sum * 65536.0 + 0.5);
        if (v > TrigOne) v = TrigOne;
        table[size_t(i)] = v;
    }
    table[1024] = TrigOne;
    return table;
}

const std::array<int32_t, 1025>& quarterSine() {
    static const std::array<int32_t, 1025> table = buildQuarterSine();
    return table;
}

// The % operator keeps the sign of the dividend; this brings -1 modulo 4096 to 4095. m must be
// positive.
int32_t positiveMod(int32_t v, int32_t m) {
    const int32_t r = v % m;
    return r < 0 ? r + m : r;
}

// Smoothstep 3t^2 - 2t^3 on 0..65536.
int64_t smooth(int64_t t) { return (t * t * (3 * 65536 - 2 * t)) >> 32; }

}  // namespace

// A state of zero would stay zero for good, which is why the constructor excludes it. Seed 1
// yields 270369 first.
uint32_t Random::next() {
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

// Keeps the high half of a 64-bit product: a draw of 80000000h with bound 10 gives 5. A bound of 0
// or 1 returns without advancing the sequence.
uint32_t Random::below(uint32_t bound) {
    if (bound <= 1) return 0;
    return static_cast<uint32_t>((uint64_t(next()) * bound) >> 32);
}

int32_t Random::range(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int32_t>(below(static_cast<uint32_t>(int64_t(hi) - lo + 1)));
}

// With two arguments fixed, each step is reversible (odd multipliers, xor-shifts), so changing the
// third always changes the result.
uint32_t hash32(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = 0x9E3779B9u ^ a;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h ^= b * 0xC2B2AE35u;
    h = (h ^ (h >> 13)) * 0x27D4EB2Fu;
    h ^= c * 0x165667B1u;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Folds the turn onto the quarter table by mirroring and negating: -1024 wraps to 3072 and gives
// -65536.
int32_t isin(int32_t angle) {
    const int32_t a = positiveMod(angle, AngleSteps);
    const auto& q = quarterSine();
    if (a <= 1024) return q[size_t(a)];
    if (a <= 2048) return q[size_t(2048 - a)];
    if (a <= 3072) return -q[size_t(a - 2048)];
    return -q[size_t(4096 - a)];
}

int32_t icos(int32_t angle) { return isin(angle + 1024); }

uint16_t valueNoise(uint32_t seed, int32_t x256, int32_t y256, int32_t period, int32_t cells) {
    if (period <= 0 || cells <= 0) throw std::invalid_argument("valueNoise: period and cells must be positive");
    // Lattice coordinate in 16.16: x * cells / period, taken modulo `cells` so the noise tiles.
    const int64_t span = int64_t(period) * 256;
    // With period 64 and 4 cells, pixel 40 lands at 2.5: cell 2, fraction 32768.
    const int64_t fx = (int64_t(positiveMod(x256, int32_t(span))) * cells * 65536) / span;
    const int64_t fy = (int64_t(positiveMod(y256, int32_t(span))) * cells * 65536) / span;
    const int32_t ix = int32_t(fx >> 16), iy = int32_t(fy >> 16);
    const int64_t tx = smooth(fx & 0xFFFF), ty = smooth(fy & 0xFFFF);
    const auto lattice = [&](int32_t cx, int32_t cy) -> int64_t {
        // The modulo makes the corner past the last cell the first one again, closing the seam.
        return hash32(seed, uint32_t(cx % cells), uint32_t(cy % cells)) >> 16;
    };
    const int64_t v00 = lattice(ix, iy), v10 = lattice(ix + 1, iy);
    const int64_t v01 = lattice(ix, iy + 1), v11 = lattice(ix + 1, iy + 1);
    const int64_t top = v00 + (((v10 - v00) * tx) >> 16);
    const int64_t bottom = v01 + (((v11 - v01) * tx) >> 16);
    const int64_t v = top + (((bottom - top) * ty) >> 16);
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

uint16_t fractalNoise(uint32_t seed, int32_t x256, int32_t y256, int32_t period, int32_t cells, int octaves,
                      int32_t gain256) {
    int64_t sum = 0, total = 0, amplitude = 256;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps whole cells in the period, so each octave still tiles.
        sum += amplitude * valueNoise(hash32(seed, uint32_t(o), 0x5EED), x256, y256, period, cells << o);
        total += amplitude;
        amplitude = (amplitude * gain256) >> 8;
        if (amplitude == 0) break;
    }
    // Dividing by the summed weights gives a weighted mean; no octaves gives 0.
    return total == 0 ? 0 : static_cast<uint16_t>(sum / total);
}

}  // namespace pack::art
