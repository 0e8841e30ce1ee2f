// Painting helpers of part one's pictures: deterministic maths (a sine and an arc tangent built
// from + - * / only, so every machine gets the same bits), tiling value noise, palette ramps,
// coverage masks with bevel shading, and the chunky logo lettering of the group.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tools/pack/art/image.h"
#include "tools/pack/art/palette.h"

namespace pack::art::part1 {

inline constexpr double Pi = 3.14159265358979323846;

// Sine and cosine of an angle in radians, by range reduction and a Taylor series.
double dsin(double x);
double dcos(double x);
// Arc tangent of y / x in radians, -pi .. pi, as atan2.
double datan2(double y, double x);

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Rounds half away from zero.
inline int roundInt(double v) { return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5); }
// Integer floor of a double that fits in int.
int floorInt(double v);

// A 32-bit hash of lattice coordinates and a seed (the noise's random values).
uint32_t hash3(int32_t x, int32_t y, uint32_t seed);

// Value noise in 0..1 on a lattice of `cells` x `cells` cells that repeats every `cells` cells;
// (u, v) are in cells. Smooth (quintic) interpolation.
double tileNoise(double u, double v, int cells, uint32_t seed);
// Sum of octaves of tiling noise over a square of `size` pixels (repeats every `size` pixels):
// the first octave has `baseCells` cells across, each next octave twice as many at `gain` weight.
double tileFbm(double x, double y, int size, int baseCells, int octaves, double gain, uint32_t seed);

// Fills palette entries first .. first + count - 1 with a gradient through the given stops,
// spaced evenly (the first stop at `first`, the last at `first + count - 1`).
void gradient(Image& image, int first, int count, std::initializer_list<Rgb> stops);

// A coverage mask: one byte per pixel, 0 outside, non-zero inside.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), bits(size_t(w) * size_t(h), 0) {}
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) bits[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
};

// Fills a polygon given by corner points (pixel centres at +0.5) into the mask.
void fillPolygon(Mask& mask, std::initializer_list<double> xy);
void fillPolygon(Mask& mask, const std::vector<double>& xy);
void fillCircle(Mask& mask, double cx, double cy, double radius);

// Chamfer distance (in pixels x 3, the 3-4 metric) from every inside pixel to the nearest outside
// pixel; 0 outside. Pixels beyond the mask border count as outside.
std::vector<int> insideDistance(const Mask& mask);

// Bevel light of a mask pixel near the edge: positive where the edge faces up-left (lit),
// negative where it faces down-right, 0 on the flat face further than `width` pixels inside.
// Range -1 .. 1.
// Chamfer distance (x 3) from every pixel outside the mask to the nearest inside pixel; 0 inside.
// The picture beyond the mask border counts as outside, so edges of the picture get no outline.
std::vector<int> outsideDistance(const Mask& mask);

double bevelLight(const Mask& mask, const std::vector<int>& distance, int x, int y, int width);

// The logo lettering: blocky capitals of 6 x 7 cells with cut corners, drawn at `cell` pixels per
// cell. Letters A-Z, digits, space, '.', '@', '-' and '!'. `slant` shifts rows right by that many
// pixels per pixel of height above the baseline (italics).
int logoTextWidth(std::string_view text, int cell, int spacing);
void drawLogoText(Mask& mask, std::string_view text, int x, int y, int cell, int spacing, double slant = 0.0);

}  // namespace pack::art::part1
