/*
 * Computes the numbers pictures are painted from: trigonometry by range reduction and series,
 * integer roots and steps, lattice hashes, and the noise built on them. Both noise kinds follow
 * one path: find the cell holding the point, hash its four corners, ease the position within the
 * cell, then blend along x and finally along y. The fractal versions run that path once per octave
 * with a shifted seed and divide by the summed weights. No state is kept between calls.
 */
#include "tools/pack/art/paint.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace pack::art {

int floorInt(double v) {
    // The cast truncates towards zero, which is one too high for negative fractions: -2.5 casts to
    // -2, so the next line steps down to -3.
    const int i = static_cast<int>(v);
    return (static_cast<double>(i) > v) ? i - 1 : i;
}

double dsin(double x) {
    // Reduce to -pi .. pi, then to -pi/2 .. pi/2 by symmetry; the series converges fast there.
    const double turns = x / (2.0 * Pi);
    // Takes off the nearest whole number of turns: 7.0 is about 1.114 turns, so one goes and about
    // 0.717 is left.
    x -= static_cast<double>(floorInt(turns + 0.5)) * (2.0 * Pi);
    if (x > Pi / 2) x = Pi - x;
    if (x < -Pi / 2) x = -Pi - x;
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 9; ++n) {
        // Builds the term from the previous one: n = 1 gives -x^3 / 3!, n = 2 gives x^5 / 5!, and
        // n = 9 ends at x^19.
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double dcos(double x) { return dsin(x + Pi / 2); }

namespace {
// atan for |z| <= 1: halve the argument twice (atan z = 2 atan(z / (1 + sqrt(1 + z^2)))), then
// the series. The square root is correctly rounded everywhere, so it stays exact.
double atanSmall(double z) {
    for (int i = 0; i < 2; ++i) z = z / (1.0 + std::sqrt(1.0 + z * z));
    const double z2 = z * z;
    double term = z, sum = z;
    for (int n = 1; n <= 12; ++n) {
        term = -term * z2;
        sum += term / static_cast<double>(2 * n + 1);
    }
    // Undoes the two halvings of the angle.
    return 4.0 * sum;
}
}  // namespace

double datan2(double y, double x) {
    if (x == 0.0 && y == 0.0) return 0.0;
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    // Dividing the smaller size by the larger keeps the argument within 0..1, as atanSmall needs,
    // and the divisor is non-zero because (0, 0) has already returned.
    double a = ay <= ax ? atanSmall(ay / ax) : Pi / 2 - atanSmall(ax / ay);
    if (x < 0) a = Pi - a;
    return y < 0 ? -a : a;
}

uint32_t isqrt(uint64_t value) {
    // The double root is correctly rounded, then made exact. Near 2^64 it rounds up to 2^32, whose
    // square no longer fits: the root is at most 2^32 - 1, so the steps stay within 64 bits.
    constexpr uint64_t Largest = 0xFFFFFFFFu;
    uint64_t r = std::min(uint64_t(std::sqrt(double(value))), Largest);
    while (r * r > value) --r;
    while (r < Largest && (r + 1) * (r + 1) <= value) ++r;
    return uint32_t(r);
}

int32_t smoothStep(int32_t edge0, int32_t edge1, int32_t x) {
    // With these two tests, equal edges never reach the division below, where they would divide by
    // zero.
    if (x <= edge0) return 0;
    if (x >= edge1) return 65536;
    const int64_t t = (int64_t(x) - edge0) * 65536 / (int64_t(edge1) - edge0);
    // t * t * (3 - 2t) in 16.16; t = 32768 gives 16384 * 131072 / 65536 = 32768, the midpoint.
    return int32_t(t * t / 65536 * (3 * 65536 - 2 * t) / 65536);
}

int bayer8(int x, int y) {
    static constexpr uint8_t M[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    return M[y & 7][x & 7];
}

uint32_t latticeHash(int32_t x, int32_t y, uint32_t seed, HashKeys keys) {
    // The unsigned casts make negative coordinates and large products wrap modulo 2^32 instead of
    // overflowing.
    uint32_t h = static_cast<uint32_t>(x) * keys.x ^ static_cast<uint32_t>(y) * keys.y ^ seed * keys.seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace {

// The lattice value of the noise in doubles: 0..1 in steps of 1/2^24.
double realLattice(int x, int y, int cells, uint32_t seed) {
    // The remainder keeps the sign of x, so with 4 cells -1 stays -1 until the test below lifts it
    // to 3.
    x %= cells;
    y %= cells;
    if (x < 0) x += cells;
    if (y < 0) y += cells;
    return static_cast<double>(latticeHash(x, y, seed, XxHashKeys) >> 8) / 16777216.0;
}

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without a crease.
double quintic(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// a + (b - a) * t / 65536, t clamped to 0..65536; the division truncates towards zero.
int32_t mix16(int32_t a, int32_t b, int32_t t) {
    t = std::clamp(t, 0, 65536);
    return int32_t(a + (int64_t(b) - a) * t / 65536);
}

}  // namespace

double tileNoiseReal(double u, double v, int cells, uint32_t seed) {
    const int x0 = floorInt(u), y0 = floorInt(v);
    const double fx = quintic(u - x0), fy = quintic(v - y0);
    const double a = realLattice(x0, y0, cells, seed), b = realLattice(x0 + 1, y0, cells, seed);
    const double c = realLattice(x0, y0 + 1, cells, seed), d = realLattice(x0 + 1, y0 + 1, cells, seed);
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

double tileFractalReal(double x, double y, int size, int baseCells, int octaves, double gain, uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        const double scale = static_cast<double>(cells) / static_cast<double>(size);
        sum += weight * tileNoiseReal(x * scale, y * scale, cells, seed + 101u * static_cast<uint32_t>(o));
        total += weight;
        weight *= gain;
        // Doubling keeps a whole number of cells across the picture, so the finer octaves repeat
        // on the same size.
        cells *= 2;
    }
    return sum / total;
}

int32_t tileNoise16(int32_t x, int32_t y, int32_t cell, int32_t period, uint32_t seed) {
    const int32_t span = cell * period;
    x = ((x % span) + span) % span;
    y = ((y % span) + span) % span;
    const int32_t ix = x / cell, iy = y / cell;
    const int32_t fx = smoothStep(0, cell, x - ix * cell), fy = smoothStep(0, cell, y - iy * cell);
    // The corner past the last cell wraps to cell 0, which makes opposite edges meet.
    auto at = [&](int32_t cx, int32_t cy) { return int32_t(latticeHash(cx % period, cy % period, seed, SpatialKeys) & 0xFFFF); };
    const int32_t top = mix16(at(ix, iy), at(ix + 1, iy), fx);
    const int32_t bottom = mix16(at(ix, iy + 1), at(ix + 1, iy + 1), fx);
    return mix16(top, bottom, fy);
}

int32_t tileFractal16(int32_t x, int32_t y, int32_t cell, int32_t period, int octaves, uint32_t seed) {
    int64_t sum = 0, weight = 0;
    int32_t w = 256;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += int64_t(tileNoise16(x, y, cell, period, seed + uint32_t(o) * 7919u)) * w;
        weight += w;
        w /= 2;
        cell /= 2;
        // Offsets the halved cell: 8 x 4, 4 x 8 and 2 x 16 all repeat every 32 pixels, provided
        // the cell halves evenly.
        period *= 2;
    }
    // The weight is zero only when no octave ran; the middle value stands in then.
    return weight ? int32_t(sum / weight) : 32768;
}

void gradient(Image& image, int first, int count, std::initializer_list<Rgb> stops, GradientRounding rounding) {
    setGradient(image.palette, first, count, std::span<const Rgb>(stops.begin(), stops.size()), rounding);
}

}  // namespace pack::art
