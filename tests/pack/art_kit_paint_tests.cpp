// The painting kit: its exact maths against the C library and worked examples, the lattice hash's
// fixed values, the two tiling noises, the gradient's two roundings, the dither matrix.
#include "tools/pack/art/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "noise_steps.h"

namespace {

using namespace pack::art;
using noisetest::steps;
using noisetest::Steps;

TEST(ArtPaint, TrigonometryInDoublesMatchesTheLibrary) {
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i * 0.00371;  // about -74 .. 74 radians, a dozen turns each way
        ASSERT_NEAR(dsin(x), std::sin(x), 1e-13) << x;
        ASSERT_NEAR(dcos(x), std::cos(x), 1e-13) << x;
    }
    for (int yi = -12; yi <= 12; ++yi)
        for (int xi = -12; xi <= 12; ++xi) {
            const double y = yi * 0.73, x = xi * 1.09;
            if (xi == 0 && yi == 0) continue;
            ASSERT_NEAR(datan2(y, x), std::atan2(y, x), 1e-13) << y << " / " << x;
        }
    EXPECT_EQ(datan2(0.0, 0.0), 0.0);
    EXPECT_NEAR(datan2(0.0, -2.0), Pi, 1e-15);
    EXPECT_NEAR(datan2(-3.0, 0.0), -Pi / 2, 1e-15);
}

TEST(ArtPaint, RoundingAndFloor) {
    struct Case { double v; int rounded, floor; };
    const Case cases[] = {{0.0, 0, 0},    {0.5, 1, 0},    {-0.5, -1, -1}, {1.49, 1, 1},  {-1.49, -1, -2},
                          {2.5, 3, 2},    {-2.5, -3, -3}, {-1.0, -1, -1}, {-2.0001, -2, -3}, {7.9999, 8, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundInt(c.v), c.rounded) << c.v;
        EXPECT_EQ(floorInt(c.v), c.floor) << c.v;
    }
}

TEST(ArtPaint, IntegerSquareRootIsExactNearEverySquare) {
    // The double square root is off by one near large squares, and near 2^64 it is 2^32, whose
    // square does not fit; the result must be exact all the same.
    for (uint64_t k : {1ull, 2ull, 3ull, 255ull, 65535ull, 3037000499ull, 4294967295ull}) {
        EXPECT_EQ(isqrt(k * k), k) << k;
        EXPECT_EQ(isqrt(k * k - 1), k - 1) << k;
        if (k < 4294967295ull) {
            EXPECT_EQ(isqrt(k * k + 2 * k), k) << k;  // (k + 1)^2 - 1
        }
    }
    EXPECT_EQ(isqrt(0), 0u);
    EXPECT_EQ(isqrt(1ull << 62), 1u << 31);
    EXPECT_EQ(isqrt(UINT64_MAX), 4294967295u);
    for (uint64_t v = 0; v < 5000; ++v) ASSERT_EQ(isqrt(v), uint32_t(std::floor(std::sqrt(double(v))))) << v;

    struct Case { int64_t dx, dy; int32_t length; };
    const Case cases[] = {{3, 4, 5}, {-3, -4, 5}, {1, 1, 1}, {0, -7, 7}, {16 * 300, 16 * 400, 16 * 500}, {5, 5, 7}};
    for (const Case& c : cases) EXPECT_EQ(intHypot(c.dx, c.dy), c.length) << c.dx << ", " << c.dy;
}

TEST(ArtPaint, SmoothStepRisesFromZeroToOneSymmetrically) {
    EXPECT_EQ(smoothStep(0, 100, -5), 0);
    EXPECT_EQ(smoothStep(0, 100, 0), 0);
    EXPECT_EQ(smoothStep(0, 100, 100), 65536);
    EXPECT_EQ(smoothStep(0, 100, 1000), 65536);
    EXPECT_EQ(smoothStep(0, 100, 25), 10240);  // t = 1/4: 3t^2 - 2t^3 = 5/32
    EXPECT_EQ(smoothStep(0, 100, 50), 32768);
    EXPECT_EQ(smoothStep(-16 * 16, 14 * 16, -16 * 16 + 15 * 16), 32768);  // negative edges
    int previous = 0;
    for (int x = -300; x <= 300; ++x) {
        const int32_t s = smoothStep(-256, 256, x);
        ASSERT_GE(s, previous) << x;
        ASSERT_NEAR(s + smoothStep(-256, 256, -x), 65536, 2) << x;
        previous = s;
    }
}

TEST(ArtPaint, DitherMatrixHoldsEveryThresholdOnceAndTiles) {
    std::set<int> seen;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            seen.insert(bayer8(x, y));
            EXPECT_EQ(bayer8(x, y), bayer8(x + 8, y - 16)) << x << "," << y;
        }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 63);
    // Neighbours differ by half the range or more: a 50 % level makes a chequer.
    EXPECT_EQ(std::abs(bayer8(0, 0) - bayer8(1, 0)), 32);
}

TEST(ArtPaint, LatticeHashValuesAreFixed) {
    // The pictures' stars, trees and noise come from these values: a change alters the packs.
    struct Case { int32_t x, y; uint32_t seed; HashKeys keys; uint32_t hash; };
    const Case cases[] = {{1, 2, 3, XxHashKeys, 0xDEF174EEu},     {-5, 7, 0x7171, XxHashKeys, 0x89A72CDCu},
                          {1, 2, 3, SpatialKeys, 0x09147ED0u},    {-5, 7, 0x7171, SpatialKeys, 0x6FCCAB86u},
                          {0, 0, 0, XxHashKeys, 0u}};
    for (const Case& c : cases) EXPECT_EQ(latticeHash(c.x, c.y, c.seed, c.keys), c.hash) << c.x << "," << c.y;
    // Every bit of the hash is about as often set as clear.
    int ones[32] = {};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t h = latticeHash(x, y, 11, SpatialKeys);
            for (int b = 0; b < 32; ++b) ones[b] += (h >> b) & 1;
        }
    for (int b = 0; b < 32; ++b) EXPECT_NEAR(ones[b], 2048, 160) << "bit " << b;
}

TEST(ArtPaint, NoiseInDoublesTilesSmoothlyInItsRange) {
    for (int cells : {3, 8}) {
        for (int i = 0; i <= 40; ++i) {
            const double u = -7.25 + i * 0.40625, v = 2.125 - i * 0.375;  // exact in binary, so u + cells is too
            const double n = tileNoiseReal(u, v, cells, 5);
            ASSERT_GE(n, 0.0);
            ASSERT_LT(n, 1.0);
            ASSERT_EQ(n, tileNoiseReal(u + cells, v - 2 * cells, cells, 5)) << u << "," << v;
        }
    }
    const auto fractal = [](int x, int y) { return tileFractalReal(x, y, 64, 4, 3, 0.5, 9); };
    for (int y = -3; y < 64; y += 7)
        for (int x = -5; x < 64; x += 5) ASSERT_EQ(fractal(x, y), fractal(x + 64, y - 128));
    const Steps s = steps([&](int x, int y) { return int(fractal(x, y) * 65536); }, 64);
    EXPECT_GT(s.inside, 0);
    EXPECT_LE(s.seam, s.inside + s.inside / 4) << "a seam where the texture wraps";
    EXPECT_NE(tileNoiseReal(0.5, 0.5, 8, 1), tileNoiseReal(0.5, 0.5, 8, 2));
}

TEST(ArtPaint, NoiseInIntegersTilesSmoothlyInItsRange) {
    for (int y = -40; y < 80; y += 3)
        for (int x = -50; x < 80; x += 7) {
            const int32_t n = tileNoise16(x, y, 16, 4, 1);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, 65535);
            ASSERT_EQ(n, tileNoise16(x + 64, y - 128, 16, 4, 1)) << x << "," << y;
            ASSERT_EQ(tileFractal16(x, y, 16, 4, 3, 1), tileFractal16(x - 64, y + 64, 16, 4, 3, 1)) << x << "," << y;
        }
    const Steps s = steps([](int x, int y) { return tileFractal16(x, y, 16, 4, 3, 7); }, 64);
    EXPECT_GT(s.inside, 0);
    EXPECT_LE(s.seam, s.inside + s.inside / 4) << "a seam where the texture wraps";
    // Octaves stop once the cells are a pixel across; no octaves at all is the middle value.
    EXPECT_EQ(tileFractal16(5, 9, 2, 4, 8, 1), tileFractal16(5, 9, 2, 4, 2, 1));
    EXPECT_EQ(tileFractal16(5, 9, 16, 4, 0, 1), 32768);
    EXPECT_NE(tileNoise16(5, 9, 16, 4, 1), tileNoise16(5, 9, 16, 4, 2));
}

TEST(ArtPaint, GradientRoundsToNearestOrCutsTowardsTheStartingStop) {
    struct Case {
        Rgb from, to;
        GradientRounding rounding;
        Rgb second, third;  // entries 1 and 2 of four
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 30, 255}, GradientRounding::Nearest, {1, 10, 85}, {2, 20, 170}},
        {{0, 0, 0}, {3, 30, 255}, GradientRounding::Cut, {0, 9, 84}, {1, 19, 169}},  // 3 x 21845 / 65536 < 1
        {{3, 30, 255}, {0, 0, 0}, GradientRounding::Nearest, {2, 20, 170}, {1, 10, 85}},
        {{3, 30, 255}, {0, 0, 0}, GradientRounding::Cut, {3, 21, 171}, {2, 11, 86}},
    };
    for (const Case& c : cases) {
        Image image(1, 1);
        gradient(image, 100, 4, {c.from, c.to}, c.rounding);
        EXPECT_EQ(colourAt(image.palette, 100), c.from);
        EXPECT_EQ(colourAt(image.palette, 101), c.second);
        EXPECT_EQ(colourAt(image.palette, 102), c.third);
        EXPECT_EQ(colourAt(image.palette, 103), c.to);
        EXPECT_EQ(colourAt(image.palette, 99), (Rgb{0, 0, 0}));
        EXPECT_EQ(colourAt(image.palette, 104), (Rgb{0, 0, 0}));
    }
    // Several stops: each stop lands on its own entry, whichever the rounding.
    for (GradientRounding rounding : {GradientRounding::Nearest, GradientRounding::Cut}) {
        Image image(1, 1);
        gradient(image, 0, 64, {{0, 0, 0}, {90, 8, 0}, {200, 50, 4}, {255, 240, 150}}, rounding);
        EXPECT_EQ(colourAt(image.palette, 21), (Rgb{90, 8, 0}));
        EXPECT_EQ(colourAt(image.palette, 42), (Rgb{200, 50, 4}));
        EXPECT_EQ(colourAt(image.palette, 63), (Rgb{255, 240, 150}));
        gradient(image, 200, 1, {{7, 8, 9}, {100, 100, 100}}, rounding);  // one entry: the first stop
        EXPECT_EQ(colourAt(image.palette, 200), (Rgb{7, 8, 9}));
    }
}

}  // namespace
