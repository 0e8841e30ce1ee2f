// The painting kit of both packs' pictures: exact maths (a sine and an arc tangent in doubles made
// of + - * / only, integer square roots, a 16.16 smooth step), lattice hashes, value noise that
// tiles, palette gradients on a picture and ordered dithering. Every helper gives the same bits on
// every machine, so the packs come out the same everywhere.
//
// The noise comes in two kinds, in doubles and in integers, because pictures were painted with
// each and the kind is part of their bytes; likewise the two roundings of a gradient (palette.h).
// The integer sine is isin in noise.h.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tools/pack/art/image.h"
#include "tools/pack/art/palette.h"

namespace pack::art {

// --- Maths in doubles ---

inline constexpr double Pi = 3.14159265358979323846;

// Sine and cosine of an angle in radians, by range reduction and a Taylor series.
double dsin(double x);
double dcos(double x);
// Arc tangent of y / x in radians, -pi .. pi, as atan2; 0 for (0, 0).
double datan2(double y, double x);

// Rounds half away from zero.
inline int roundInt(double v) { return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5); }
// Integer floor of a double that fits in int.
int floorInt(double v);

// --- Integer maths ---

uint32_t isqrt(uint64_t value);  // floor of the square root
// Floor of the length of (dx, dy).
inline int32_t intHypot(int64_t dx, int64_t dy) { return int32_t(isqrt(uint64_t(dx * dx + dy * dy))); }

// 0 at or below edge0, 65536 at or above edge1, a smooth cubic (16.16) in between.
int32_t smoothStep(int32_t edge0, int32_t edge1, int32_t x);

// 0..63: the threshold of an 8 x 8 ordered-dither matrix.
int bayer8(int x, int y);

// --- Lattice hashes ---

// Odd multipliers that spread a lattice point's x, y and seed before the hash mixes them: the two
// key sets give two unrelated hashes of the same point.
struct HashKeys {
    uint32_t x = 0, y = 0, seed = 0;
};
inline constexpr HashKeys XxHashKeys{0x85EBCA77u, 0xC2B2AE3Du, 0x9E3779B1u};   // xxHash32's primes
inline constexpr HashKeys SpatialKeys{0x8DA6B343u, 0xD8163841u, 0xCB1AB31Fu};  // common in spatial hashing

// A 32-bit hash of a lattice point and a seed: the random values of stars, trees and noise.
uint32_t latticeHash(int32_t x, int32_t y, uint32_t seed, HashKeys keys);

// --- Value noise that tiles, in doubles (XxHashKeys) ---

// 0..1 on a lattice of `cells` x `cells` cells that repeats every `cells` cells; (u, v) are in
// cells. Quintic interpolation.
double tileNoiseReal(double u, double v, int cells, uint32_t seed);
// The mean of octaves over a square of `size` pixels that repeats every `size` pixels: the first
// octave has `baseCells` cells across, each next one twice as many at `gain` times the weight.
double tileFractalReal(double x, double y, int size, int baseCells, int octaves, double gain, uint32_t seed);

// --- Value noise that tiles, in integers (SpatialKeys) ---

// 0..65535 on cells of `cell` pixels that repeats every `cell * period` pixels in x and y. Cubic
// (smoothStep) interpolation.
int32_t tileNoise16(int32_t x, int32_t y, int32_t cell, int32_t period, uint32_t seed);
// The weighted mean of `octaves` layers, each half the cell size and half the weight; 0..65535.
int32_t tileFractal16(int32_t x, int32_t y, int32_t cell, int32_t period, int octaves, uint32_t seed);

// --- Palette ---

// A run of palette entries, first .. first + count - 1, that a picture shades along.
struct Ramp {
    int first = 0, count = 0;
};

// The picture's palette entries first .. first + count - 1 through the stops, spaced evenly (the
// first stop at `first`, the last at `first + count - 1`).
void gradient(Image& image, int first, int count, std::initializer_list<Rgb> stops,
              GradientRounding rounding = GradientRounding::Nearest);
inline void gradient(Image& image, Ramp ramp, std::initializer_list<Rgb> stops,
                     GradientRounding rounding = GradientRounding::Nearest) {
    gradient(image, ramp.first, ramp.count, stops, rounding);
}

}  // namespace pack::art
