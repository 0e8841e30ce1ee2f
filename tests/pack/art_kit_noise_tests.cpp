/*
 * Pins down the integer random generator, sine and tiling noise. Known values fix exact results,
 * and sweeps check properties that hold between calls: equal sequences from equal seeds, symmetry,
 * and repetition after a period.
 */
#include "tools/pack/art/noise.h"

#include <gtest/gtest.h>

#include "noise_steps.h"

namespace {

using namespace pack::art;
using noisetest::steps;
using noisetest::Steps;

TEST(ArtNoise, RandomSequenceIsFixed) {
    Random rng(1);
    // 1 ^ (1 << 13) = 8193; the shift by 17 adds nothing; 8193 ^ (8193 << 5) = 270369.
    EXPECT_EQ(rng.next(), 270369u);  // xorshift32 (13, 17, 5) from 1
    EXPECT_EQ(rng.next(), 67634689u);
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next());
    Random r(7);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = r.range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
}

TEST(ArtNoise, IntegerSine) {
    struct Case { int32_t angle; int32_t sine; };
    const Case cases[] = {{0, 0}, {1024, 65536}, {2048, 0}, {3072, -65536}, {4096, 0},
                          {512, 46341}, {-1024, -65536}, {341, 32739}};
    for (const Case& c : cases) EXPECT_EQ(isin(c.angle), c.sine) << c.angle;
    for (int a = 0; a < AngleSteps; ++a) {
        ASSERT_EQ(isin(a), -isin(-a)) << a;
        ASSERT_EQ(icos(a), isin(a + 1024)) << a;
        // 64 bits, because 65536 squared is 2^32 and would overflow int32_t.
        const int64_t s = isin(a), c = icos(a);
        ASSERT_NEAR(double(s * s + c * c) / 65536.0 / 65536.0, 1.0, 1e-4) << a;
    }
}

TEST(ArtNoise, NoiseTilesOnItsPeriod) {
    struct Case { int32_t period, cells, octaves; };
    const Case cases[] = {{256, 8, 1}, {256, 4, 5}, {64, 3, 3}, {100, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period * 100 + c.cells);
        const auto noise = [&](int x, int y) {
            return c.octaves == 1 ? valueNoiseAt(11, x, y, c.period, c.cells)
                                  : fractalNoiseAt(11, x, y, c.period, c.cells, c.octaves);
        };
        // Starting below zero also covers coordinates where truncating division would break the
        // tiling.
        for (int y = -3; y < c.period; y += 7)
            for (int x = -5; x < c.period; x += 5) {
                ASSERT_EQ(noise(x, y), noise(x + c.period, y));
                ASSERT_EQ(noise(x, y), noise(x, y - 2 * c.period));
            }
        const Steps s = steps(noise, int(c.period));
        // Constant noise would pass the seam check as 0 <= 0, so it is ruled out first.
        EXPECT_GT(s.inside, 0);
        EXPECT_LE(s.seam, s.inside + s.inside / 4) << "a seam where the texture wraps";
    }
}

TEST(ArtNoise, SeedsDiffer) {
    int differ = 0;
    // Each differing sample adds 1; up to 13 of the 64 may coincide by chance.
    for (int x = 0; x < 64; ++x) differ += valueNoiseAt(1, x, 5, 64, 8) != valueNoiseAt(2, x, 5, 64, 8);
    EXPECT_GT(differ, 50);
}

}  // namespace
